#pragma once
// A tiny built-in 5x7 font (with descenders) for labelling contact sheets.
#include <string_view>

#include "tools/spritec/Atlas.h"

namespace qb::spritec {

/// Glyph cell size in font pixels, spacing included.
inline constexpr int kGlyphW = 6;
inline constexpr int kGlyphH = 10;

/// Width in image pixels of `text` drawn at `scale`.
int textWidth(std::string_view text, int scale);
/// Draws `text` with its top-left at (x, y); characters the font lacks draw as a box.
void drawText(Image& image, int x, int y, std::string_view text, Rgba color, int scale);

}  // namespace qb::spritec
