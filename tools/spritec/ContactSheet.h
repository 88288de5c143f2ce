#pragma once
// Review sheets: every sprite of an atlas, all frames, enlarged and labelled.
#include "tools/spritec/Atlas.h"

namespace qb::spritec {

/// Enlargement used for a sprite of frame size w x h on a sheet: small art large, big art 1:1.
int sheetScale(int w, int h);

/// One sheet for the atlas: per sprite its name and size, its frames at 1:1 and enlarged on
/// a checkerboard, with the pivot marked and any 9-slice insets drawn as lines.
Image contactSheet(const Atlas& atlas);

/// The image enlarged `factor` times, pixel for pixel (for viewing sheets on big screens).
Image zoom(const Image& image, int factor);

/// A swatch per palette colour with its character and name.
Image paletteSheet(const Palette& palette);

}  // namespace qb::spritec
