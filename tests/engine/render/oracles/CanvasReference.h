#pragma once
// The rasteriser as it stood before its last rewrite, kept frozen for comparisons.
#include <cstdint>

#include "engine/render/Canvas.h"

namespace qb::test {

/// Draws `q` into a w x h canvas of pixels exactly as the old Canvas::draw did; false when culled.
bool frozenDraw(std::uint32_t* px, int w, int h, const QuadJob& q);

}  // namespace qb::test
