// spritec: compiles pixel art authored as text (.px) into PNG atlases for the game, and
// renders contact sheets for reviewing the art.
//
//   spritec --palette FILE --atlas NAME --out DIR FILE.px...
//       writes DIR/NAME.png and DIR/NAME.json
//   spritec --palette FILE --contact-sheet DIR --art ROOT [--zoom N]
//       one DIR/<atlas>.png per folder of .px files under ROOT, plus DIR/palette.png;
//       --zoom enlarges the whole sheet N times
//   spritec --palette FILE --tileset ATLAS_DIR OUT_DIR [--check]
//       the map editor's tileset of the atlas in ATLAS_DIR (named after the folder):
//       OUT_DIR/<atlas>.png and .tsj, keeping the tile ids of the .tsj already there; files
//       are rewritten only when they change. --check writes nothing and exits with status 1
//       when either file is missing or no longer matches the art.
//
// Bad input prints "file:line:column: message" lines and exits with status 1.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/spritec/Atlas.h"
#include "tools/spritec/ContactSheet.h"
#include "tools/spritec/Png.h"
#include "tools/spritec/SpriteSource.h"
#include "tools/spritec/Tileset.h"

namespace fs = std::filesystem;
using namespace qb::spritec;

namespace {

int usage(const char* why) {
  std::cerr << "spritec: " << why << "\n"
            << "usage: spritec --palette FILE --atlas NAME --out DIR FILE.px...\n"
            << "       spritec --palette FILE --contact-sheet DIR --art ROOT [--zoom N]\n"
            << "       spritec --palette FILE --tileset ATLAS_DIR OUT_DIR [--check]\n";
  return 2;
}

// Parses every file, reporting the first error of each so one run shows them all.
bool loadSprites(const std::vector<std::string>& files, const Palette& palette, std::vector<Sprite>& out) {
  bool ok = true;
  for (const std::string& f : files) {
    try {
      auto sprites = loadPx(f, palette);
      for (auto& s : sprites) out.push_back(std::move(s));
    } catch (const SpriteError& e) {
      std::cerr << e.what() << "\n";
      ok = false;
    }
  }
  return ok;
}

std::vector<std::string> pxFilesIn(const fs::path& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() == ".px") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The tileset of one atlas folder: written, or with `check` only compared.
int makeTileset(const Palette& palette, const fs::path& artDir, const fs::path& outDir, bool check) {
  if (!fs::is_directory(artDir)) {
    std::cerr << artDir.string() << ": not a folder of .px files\n";
    return 1;
  }
  std::vector<Sprite> sprites;
  if (!loadSprites(pxFilesIn(artDir), palette, sprites)) return 1;
  // Packing checks what the atlas build checks (names unique across files), so the tileset
  // never names a sprite the game's atlas cannot have.
  const std::string name =
      artDir.filename().empty() ? artDir.parent_path().filename().string() : artDir.filename().string();
  packAtlas(name, sprites);
  const fs::path tsj = outDir / (name + ".tsj");
  Tileset tileset = buildTileset(name, sprites, loadTilesetLedger(tsj.string()));
  if (check) {
    auto stale = tilesetDifferences(tileset, outDir.string());
    for (const std::string& line : stale) std::cerr << line << "\n";
    if (stale.empty()) return 0;
    std::cerr << "spritec: the " << name << " tileset no longer matches its art; regenerate it with "
              << "`cmake --build <build> --target update_tilesets` and commit the result\n";
    return 1;
  }
  for (const std::string& path : writeTileset(tileset, outDir.string())) std::cout << "spritec: wrote " << path << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string palettePath, atlasName, outDir, sheetDir, artRoot, zoomText = "1", tilesetArt, tilesetOut;
  bool check = false;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    bool ok = true;
    if (a == "--palette") ok = value(palettePath);
    else if (a == "--atlas") ok = value(atlasName);
    else if (a == "--out") ok = value(outDir);
    else if (a == "--contact-sheet") ok = value(sheetDir);
    else if (a == "--art") ok = value(artRoot);
    else if (a == "--zoom") ok = value(zoomText);
    else if (a == "--tileset") ok = value(tilesetArt) && value(tilesetOut);
    else if (a == "--check") check = true;
    else if (a.rfind("--", 0) == 0) return usage(("unknown option " + a).c_str());
    else inputs.push_back(a);
    if (!ok) return usage(("missing value after " + a).c_str());
  }
  if (palettePath.empty()) return usage("--palette is required");

  try {
    Palette palette = loadPalette(palettePath);

    if (!sheetDir.empty()) {
      if (artRoot.empty()) return usage("--contact-sheet needs --art ROOT");
      int zoomFactor = std::atoi(zoomText.c_str());
      if (zoomFactor < 1 || zoomFactor > 16) return usage("--zoom takes a whole number from 1 to 16");
      std::vector<fs::path> dirs;
      for (const auto& entry : fs::directory_iterator(artRoot)) {
        if (entry.is_directory()) dirs.push_back(entry.path());
      }
      std::sort(dirs.begin(), dirs.end());
      bool ok = true;
      for (const fs::path& dir : dirs) {
        auto files = pxFilesIn(dir);
        if (files.empty()) continue;
        std::vector<Sprite> sprites;
        if (!loadSprites(files, palette, sprites)) {
          ok = false;
          continue;
        }
        Atlas atlas = packAtlas(dir.filename().string(), std::move(sprites));
        std::string path = (fs::path(sheetDir) / (atlas.name + ".png")).string();
        writeFileReplacing(path, encodePng(zoom(contactSheet(atlas), zoomFactor)));
        std::cout << "spritec: contact sheet " << path << "\n";
      }
      writeFileReplacing((fs::path(sheetDir) / "palette.png").string(), encodePng(paletteSheet(palette)));
      return ok ? 0 : 1;
    }

    if (!tilesetArt.empty()) return makeTileset(palette, tilesetArt, tilesetOut, check);
    if (check) return usage("--check goes with --tileset");

    if (atlasName.empty() || outDir.empty()) return usage("--atlas and --out are required");
    if (inputs.empty()) return usage("no .px files given");
    std::sort(inputs.begin(), inputs.end());
    std::vector<Sprite> sprites;
    if (!loadSprites(inputs, palette, sprites)) return 1;
    Atlas atlas = packAtlas(atlasName, std::move(sprites));
    fs::path base = fs::path(outDir) / atlasName;
    writeFileReplacing(base.string() + ".png", encodePng(atlas.image));
    writeFileReplacing(base.string() + ".json", atlasJson(atlas));
    return 0;
  } catch (const SpriteError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "spritec: " << e.what() << "\n";
    return 1;
  }
}
