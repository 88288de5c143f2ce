/*
 * Decodes a PNG file into a Shot and counts pixels of a Shot within a rectangle. Loading brings
 * the file's pixel format to ARGB first, so both counts compare whole 32-bit values, alpha
 * included.
 */
#include "tests/support/Png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace qb::test {

// Clipping both ends lets callers pass rectangles that reach outside the picture; an empty or
// reversed one counts 0.
int Shot::count(std::uint32_t argb, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) n += at(x, y) == argb;
  return n;
}

int Shot::inked(std::uint32_t bg, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) n += at(x, y) != bg;
  return n;
}

Shot loadPng(const std::string& path) {
  Shot s;
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) {
    ADD_FAILURE() << "cannot load " << path << ": " << IMG_GetError();
    return s;
  }
  SDL_Surface* c = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  s.w = c->w;
  s.h = c->h;
  s.px.resize(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
  for (int y = 0; y < s.h; ++y) {
    // Rows are copied one by one because SDL's pitch, in bytes, may exceed four times the width.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(c->pixels) + y * c->pitch);
    std::copy(row, row + s.w, s.px.begin() + static_cast<std::ptrdiff_t>(y) * s.w);
  }
  SDL_FreeSurface(c);
  return s;
}

}  // namespace qb::test
