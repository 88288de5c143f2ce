#pragma once
// Screenshots read back for checks: one decoder (SDL_image) for every test that looks at a PNG
// the game or a tool wrote.
#include <cstdint>
#include <string>
#include <vector>

namespace qb::test {

/// A decoded picture, ARGB pixels row by row.
struct Shot {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;  ///< ARGB
  std::uint32_t at(int x, int y) const {
    return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  }
  /// How many pixels in [x0, x1) x [y0, y1) (clipped to the picture) have exactly this colour.
  int count(std::uint32_t argb, int x0, int y0, int x1, int y1) const;
  /// How many pixels in [x0, x1) x [y0, y1) (clipped to the picture) differ from `bg`.
  int inked(std::uint32_t bg, int x0, int y0, int x1, int y1) const;
};

/// Loads a PNG; a file that cannot be read fails the test and gives an empty picture.
Shot loadPng(const std::string& path);

}  // namespace qb::test
