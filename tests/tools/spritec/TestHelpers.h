#pragma once
// Small helpers shared by the spritec test files.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/spritec/Atlas.h"
#include "tools/spritec/SpriteSource.h"

namespace qb::spritec::test {

namespace fs = std::filesystem;

inline const char* kPalette =
    "# test palette\n"
    "k #000000  outline\n"
    "r #ff0000  red\n"
    "g #00ff00  green\n"
    "b #0000ff  blue\n";

inline Palette testPalette() { return parsePalette(kPalette, "palette.txt"); }

/// A fresh empty folder under the build's test-tmp folder (or the system's).
inline std::string tempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("QB_TEST_TMP");
  fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path() / "qb-tests";
  fs::path dir = root / (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

inline void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

inline std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

/// Decodes a PNG with SDL_image: an independent reader checks our writer.
inline Image loadPngWithSdl(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    ADD_FAILURE() << "IMG_Load " << path << ": " << IMG_GetError();
    return {};
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  Image img(s->w, s->h);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) img.at(x, y) = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
  }
  SDL_FreeSurface(s);
  return img;
}

/// Runs the real tool with `args`, its error output into `errFile`; the exit status.
inline int runTool(const std::string& args, const std::string& errFile) {
  std::string cmd = std::string(SPRITEC_EXE) + " " + args + " >/dev/null 2>" + errFile;
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace qb::spritec::test
