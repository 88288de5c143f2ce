#pragma once
// Map-editor tilesets from a tile atlas: a grid image of 16 x 16 cells, one per frame of every
// 16 x 16 sprite, and a Tiled JSON tileset (.tsj) naming for each cell the atlas sprite the game
// draws there and how it collides.
//
// Tile ids are append-only. The committed tileset is the ledger of ids handed out: a cell keeps
// its id for as long as its sprite and frame exist; new sprites (and new frames of old ones)
// get new cells at the end, in file order (files by name, sprites as they stand in the file);
// a cell whose sprite is gone is retired (drawn empty, never reused by other art) and comes back
// to life if that sprite returns. Maps painted with the tileset therefore never change meaning
// when art is added, removed or reordered. The price: the tileset grows in the order art was
// made rather than by family, and deleting the committed .tsj renumbers everything.
#include <string>
#include <string_view>
#include <vector>

#include "tools/spritec/Atlas.h"
#include "tools/spritec/SpriteSource.h"

namespace qb::spritec {

/// Cells per row of every tileset image (a fixed count, so a cell's place follows from its id).
inline constexpr int kTilesetColumns = 8;

/// The Tiled release whose tileset format we write (Debian 12's).
inline constexpr const char* kTiledVersion = "1.8.2";

/// One cell of a tileset, by tile id: live (a sprite frame), retired (its sprite is gone) or
/// free (never handed out: the rest of the last row).
struct TileCell {
  std::string sprite;   ///< the frame drawn here, "atlas/name:frame"; empty unless live
  std::string retired;  ///< in a retired cell, the sprite reference it used to hold
  TileKind collision = TileKind::None;
};

struct Tileset {
  std::string name;             ///< the atlas name; the files are <name>.tsj and <name>.png
  std::vector<TileCell> cells;  ///< by tile id
  Image image;                  ///< kTilesetColumns cells wide, as many rows as needed
};

/// The sprite reference each tile id of an existing tileset holds or held (its "sprite", or
/// "retired" for a retired cell; "" for a free cell), by id. Throws SpriteError naming `fileName` when the text is
/// not a tileset this tool wrote (so ids are never silently renumbered).
std::vector<std::string> parseTilesetLedger(std::string_view tsjText, const std::string& fileName);

/// parseTilesetLedger of a file; no file yet gives an empty ledger.
std::vector<std::string> loadTilesetLedger(const std::string& path);

/// Lays out the tileset of atlas `atlasName` from its sprites: every 16 x 16 sprite's frames,
/// keeping every id of `ledger`; new frames take the free cells at the end, then new ones, and
/// the last row is filled up with free cells. Larger or smaller sprites are not tiles.
/// Throws SpriteError when the atlas has no 16 x 16 sprite at all.
Tileset buildTileset(const std::string& atlasName, const std::vector<Sprite>& sprites,
                     const std::vector<std::string>& ledger);

/// The Tiled 1.8 JSON tileset: 16 x 16 tiles, no margin or spacing, image "<name>.png" beside
/// it, and for every cell the string properties "collision" (none, solid or oneway) and
/// "sprite" ("" on retired and free cells; a retired cell also names its old one in "retired"). One tile a line, so
/// diffs stay readable.
std::string tilesetJson(const Tileset& tileset);

/// How the files in `dir` differ from `tileset`: one line per stale or missing file, empty when
/// both are up to date. The image is compared by its pixels, not its compressed bytes.
std::vector<std::string> tilesetDifferences(const Tileset& tileset, const std::string& dir);

/// Writes <name>.tsj and <name>.png into `dir`, each only when it differs from what is there;
/// returns the paths written.
std::vector<std::string> writeTileset(const Tileset& tileset, const std::string& dir);

}  // namespace qb::spritec
