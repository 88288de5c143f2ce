#pragma once
// Reading pixel art authored as text: the shared palette file and .px sprite files.
//
// A .px file:
//   # comment
//   palette: default                 shared palette (the one given to the tool)
//   color: X #rrggbb [name]          extra or overriding colour for this file only
//   sprite: <name> <W>x<H> frames=<n> pivot=<px>,<py> [slice=<l>,<t>,<r>,<b>] [tile=<kind>]
//   <H rows of W*n characters, frames side by side>
// '.' is always transparent. A blank line or the next "sprite:" ends a block.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qb::spritec {

/// One 8-bit RGBA pixel; a == 0 is transparent.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

/// A place in a source file, 1-based line and column.
struct SourcePos {
  std::string file;
  int line = 0;
  int column = 0;
};

/// Bad input: what() reads "file:line:column: message".
class SpriteError : public std::runtime_error {
 public:
  SpriteError(const SourcePos& where, const std::string& message);
  const SourcePos& where() const { return where_; }
  const std::string& message() const { return message_; }

 private:
  SourcePos where_;
  std::string message_;
};

/// Colours by character. Only printable ASCII other than '#', '.' and space can name a colour.
class Palette {
 public:
  struct Entry {
    Rgba color;
    std::string name;
  };

  /// True when `c` may name a colour.
  static bool usableChar(char c);
  /// Sets or replaces the colour of `c` (which must be usable).
  void set(char c, Rgba color, std::string name);
  /// The entry of `c`, or null when the palette has none.
  const Entry* find(char c) const;
  /// Characters that have a colour, in ASCII order.
  std::vector<char> chars() const;
  std::size_t size() const { return chars().size(); }

 private:
  std::array<std::optional<Entry>, 128> entries_{};
};

/// Parses palette text: one `<char> #rrggbb [name]` a line, '#' comment lines.
Palette parsePalette(std::string_view text, const std::string& fileName);
/// Loads a palette file; throws SpriteError naming the file when it cannot be read.
Palette loadPalette(const std::string& path);

/// Side of a map tile in pixels: only sprites of exactly this size can be map tiles.
inline constexpr int kTileSize = 16;

/// How a map tile collides, from the header's `tile=` key.
enum class TileKind {
  None,    ///< scenery and background: no collider
  Solid,   ///< floors and walls
  OneWay,  ///< ledges: solid from above, passable from below
};

/// The word for `kind` as written in .px files and map tilesets: "none", "solid" or "oneway".
const char* tileKindName(TileKind kind);

/// One sprite: `frames` frames of frameW x frameH side by side in `pixels`.
struct Sprite {
  std::string name;
  int frameW = 0;
  int frameH = 0;
  int frames = 1;
  int pivotX = 0;  ///< pixels from the frame's left edge
  int pivotY = 0;  ///< pixels from the frame's top edge (y down)
  /// Optional 9-slice insets (left, top, right, bottom) in pixels, for stretchable frames.
  std::optional<std::array<int, 4>> slice;
  /// Collision of the sprite's frames as map tiles (`tile=`; none when not given).
  TileKind tile = TileKind::None;
  std::vector<Rgba> pixels;  ///< (frameW * frames) x frameH, row-major
  SourcePos where;           ///< the "sprite:" line

  int stripWidth() const { return frameW * frames; }
  /// Pixel (x, y) of frame `f`.
  Rgba at(int f, int x, int y) const { return pixels[y * stripWidth() + f * frameW + x]; }
};

/// Largest frame side accepted, in pixels: bigger is a typo, not art.
inline constexpr int kMaxFrameSide = 2048;

/// Parses one .px file's text. `palette` is the shared palette that "palette: default" names.
std::vector<Sprite> parsePx(std::string_view text, const std::string& fileName, const Palette& palette);
/// Loads and parses a .px file.
std::vector<Sprite> loadPx(const std::string& path, const Palette& palette);

/// The whole file as text; throws SpriteError naming the file when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace qb::spritec
