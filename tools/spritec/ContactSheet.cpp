/*
 * Draws the pictures people use to check sprites and colours by eye. The atlas sheet takes two
 * passes: layoutCell measures the sprites, the cells are flowed into rows, and only once the
 * height is known is the image made and painted by drawCell. layoutCell and drawCell repeat the
 * same spacing numbers, so a change to one needs the same change in the other. Shapes and sprite
 * pixels go through fill and plot, which clip to the image. Nothing is kept between calls.
 */
#include "tools/spritec/ContactSheet.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/spritec/BitmapFont.h"

namespace qb::spritec {

namespace {

constexpr Rgba kBackground{27, 27, 36, 255};
constexpr Rgba kCheckA{58, 58, 70, 255};
constexpr Rgba kCheckB{72, 72, 86, 255};
constexpr Rgba kFrameLine{110, 110, 130, 255};
constexpr Rgba kLabel{236, 236, 240, 255};
constexpr Rgba kInfo{150, 150, 170, 255};
constexpr Rgba kPivot{255, 40, 200, 255};
constexpr Rgba kSlice{60, 220, 255, 255};
constexpr Rgba kActualBack{96, 112, 128, 255};

constexpr int kMargin = 16;
constexpr int kGap = 24;
constexpr int kLabelScale = 2;
// A soft limit: contactSheet goes beyond it when a single cell or the title needs more room.
constexpr int kMaxSheetWidth = 1400;

Rgba over(Rgba dst, Rgba src) {
  if (src.a == 255) return src;
  if (src.a == 0) return dst;
  auto mix = [&](int d, int s) { return static_cast<std::uint8_t>((s * src.a + d * (255 - src.a)) / 255); };
  return {mix(dst.r, src.r), mix(dst.g, src.g), mix(dst.b, src.b), 255};
}

// The rectangle is cut to the image before the loops run, so one that lies partly or wholly
// outside is fine, and a zero or negative size paints nothing.
void fill(Image& img, int x, int y, int w, int h, Rgba c) {
  for (int yy = std::max(0, y); yy < std::min(img.h, y + h); ++yy) {
    for (int xx = std::max(0, x); xx < std::min(img.w, x + w); ++xx) img.at(xx, yy) = c;
  }
}

// Off-image points are dropped, which lets pivot ticks and slice lines be plotted without checks
// of their own.
void plot(Image& img, int x, int y, Rgba c) {
  if (x >= 0 && y >= 0 && x < img.w && y < img.h) img.at(x, y) = c;
}

struct Cell {
  // Points into the atlas's sprite list, so the atlas must outlive the cell and its list must not
  // change meanwhile.
  const AtlasSprite* sprite;
  int scale;
  std::string label, info;
  int w, h;
};

constexpr int kLabelH = kGlyphH * kLabelScale;

Cell layoutCell(const AtlasSprite& as) {
  const Sprite& s = as.sprite;
  Cell c{&as, sheetScale(s.frameW, s.frameH), s.name, "", 0, 0};
  c.info = std::to_string(s.frameW) + "x" + std::to_string(s.frameH);
  if (s.frames > 1) c.info += " *" + std::to_string(s.frames);
  c.info += " pivot " + std::to_string(s.pivotX) + "," + std::to_string(s.pivotY);
  // Each enlarged frame has a one-pixel border on both sides and 4 px to the next, matching
  // drawCell's step of frameW * k + 6. Two 16 px frames at scale 6 take 2 * 98 + 4 = 200; at
  // actual size they take 2 * 18 + 2 = 38.
  int big = s.frames * (s.frameW * c.scale + 2) + (s.frames - 1) * 4;
  int actual = s.frames * (s.frameW + 2) + (s.frames - 1) * 2;
  c.w = std::max({textWidth(c.label, kLabelScale), textWidth(c.info, 1), big, actual});
  // Label, info line, 4 px, actual-size strip, 6 px, enlarged strip: the vertical steps drawCell
  // takes. A 16x16 sprite at scale 6 needs 20 + 10 + 4 + 18 + 6 + 98 = 156.
  c.h = kLabelH + kGlyphH + 4 + (s.frameH + 2) + 6 + (s.frameH * c.scale + 2);
  return c;
}

void drawCell(Image& img, const Cell& c, int x0, int y0) {
  const Sprite& s = c.sprite->sprite;
  drawText(img, x0, y0, c.label, kLabel, kLabelScale);
  drawText(img, x0, y0 + kLabelH, c.info, kInfo, 1);

  // Actual size on a mid-tone, to judge the silhouette as the player will see it.
  int y = y0 + kLabelH + kGlyphH + 4;
  for (int f = 0; f < s.frames; ++f) {
    int fx = x0 + f * (s.frameW + 4);
    fill(img, fx, y, s.frameW + 2, s.frameH + 2, kActualBack);
    for (int py = 0; py < s.frameH; ++py) {
      for (int px = 0; px < s.frameW; ++px) {
        plot(img, fx + 1 + px, y + 1 + py, over(kActualBack, s.at(f, px, py)));
      }
    }
  }

  y += s.frameH + 2 + 6;
  const int k = c.scale;
  for (int f = 0; f < s.frames; ++f) {
    int fx = x0 + f * (s.frameW * k + 6);
    // A one-line frame around the enlarged frame, a checkerboard of source pixels inside.
    fill(img, fx, y, s.frameW * k + 2, s.frameH * k + 2, kFrameLine);
    for (int py = 0; py < s.frameH; ++py) {
      for (int px = 0; px < s.frameW; ++px) {
        // The parity is taken per source pixel, so each square is k px wide and shows the size of
        // one art pixel even where the sprite is transparent.
        Rgba back = ((px + py) & 1) ? kCheckA : kCheckB;
        Rgba col = over(back, s.at(f, px, py));
        fill(img, fx + 1 + px * k, y + 1 + py * k, k, k, col);
      }
    }
    if (s.slice) {
      const auto& sl = *s.slice;
      // The insets are left, top, right, bottom, and the last two are measured from the far edges.
      // With frameW 16, a right inset of 4 and k = 6, rx lies 72 px into the art.
      int lx = fx + 1 + sl[0] * k, rx = fx + 1 + (s.frameW - sl[2]) * k;
      int ty = y + 1 + sl[1] * k, by = y + 1 + (s.frameH - sl[3]) * k;
      // Steps of two make the lines dotted, so the art beneath can still be read.
      for (int yy = y + 1; yy < y + 1 + s.frameH * k; yy += 2) {
        plot(img, lx, yy, kSlice);
        plot(img, rx, yy, kSlice);
      }
      for (int xx = fx + 1; xx < fx + 1 + s.frameW * k; xx += 2) {
        plot(img, xx, ty, kSlice);
        plot(img, xx, by, kSlice);
      }
    }
    // Pivot: ticks outside the frame's edges point at it, so the marker never hides the
    // art, and one dot sits on the point itself (a corner between pixels).
    int cx = fx + 1 + s.pivotX * k, cy = y + 1 + s.pivotY * k;
    int left = fx - 2, right = fx + s.frameW * k + 2, top = y - 2, bottom = y + s.frameH * k + 2;
    for (int d = 0; d < 2; ++d) {
      plot(img, cx, top + d, kPivot);
      plot(img, cx, bottom - d, kPivot);
      plot(img, left + d, cy, kPivot);
      plot(img, right - d, cy, kPivot);
    }
    plot(img, cx, cy, kPivot);
  }
}

}  // namespace

// Integer division aims at about 160 px on the longer side: 16 gives 10, capped to 6; 48 gives 3;
// 200 gives 0, raised to 1. At least one side must be above zero, or this divides by zero.
int sheetScale(int w, int h) { return std::clamp(160 / std::max(w, h), 1, 6); }

Image contactSheet(const Atlas& atlas) {
  std::vector<Cell> cells;
  int widest = 0;
  for (const AtlasSprite& as : atlas.sprites) {
    cells.push_back(layoutCell(as));
    widest = std::max(widest, cells.back().w);
  }
  std::string title = "ATLAS " + atlas.name + "   " + std::to_string(atlas.sprites.size()) + " sprites   " +
                      std::to_string(atlas.image.w) + "x" + std::to_string(atlas.image.h) + " px";
  int sheetW = std::max({widest + 2 * kMargin, textWidth(title, kLabelScale) + 2 * kMargin, 320});
  // Widens the sheet to hold all cells in one row, up to the limit. Cells of 200 and 300 px ask
  // for 16 + 224 + 324 + 16 = 580. The earlier minimum still holds, so the widest cell fits on a
  // row of its own.
  sheetW = std::max(sheetW, std::min(kMaxSheetWidth, [&] {
                      int sum = kMargin;
                      for (const Cell& c : cells) sum += c.w + kGap;
                      return sum + kMargin;
                    }()));

  // Flow the cells into rows.
  struct Placed {
    const Cell* cell;
    int x, y;
  };
  // The entries point into cells, which must not grow from here on, since a reallocation would
  // leave them dangling.
  std::vector<Placed> placed;
  int x = kMargin, y = kMargin + kLabelH + kGap, rowH = 0;
  for (const Cell& c : cells) {
    // The first test keeps a wide cell from wrapping out of a row that is still empty, which would
    // only add a blank gap.
    if (x > kMargin && x + c.w + kMargin > sheetW) {
      x = kMargin;
      y += rowH + kGap;
      rowH = 0;
    }
    placed.push_back({&c, x, y});
    x += c.w + kGap;
    rowH = std::max(rowH, c.h);
  }
  // y is still the top of the last row, so adding its height gives the bottom. With no sprites
  // rowH is 0 and the sheet shows just its title.
  Image img(sheetW, y + rowH + kMargin, kBackground);
  drawText(img, kMargin, kMargin, title, kLabel, kLabelScale);
  for (const Placed& p : placed) drawCell(img, *p.cell, p.x, p.y);
  return img;
}

Image zoom(const Image& image, int factor) {
  if (factor <= 1) return image;
  Image out(image.w * factor, image.h * factor);
  for (int y = 0; y < out.h; ++y) {
    // Dividing the target position picks the source pixel: at factor 3, columns 0 to 2 read column
    // 0 and columns 3 to 5 read column 1.
    for (int x = 0; x < out.w; ++x) out.at(x, y) = image.at(x / factor, y / factor);
  }
  return out;
}

Image paletteSheet(const Palette& palette) {
  constexpr int kSwatch = 40, kCellW = 240, kCellH = 56, kColumns = 4;
  auto chars = palette.chars();
  // Rounds up, so 5 colours in 4 columns take (5 + 3) / 4 = 2 rows.
  int rows = (static_cast<int>(chars.size()) + kColumns - 1) / kColumns;
  Image img(kMargin * 2 + kColumns * kCellW, kMargin * 2 + kLabelH + 8 + std::max(rows, 1) * kCellH, kBackground);
  drawText(img, kMargin, kMargin, "PALETTE  " + std::to_string(chars.size()) + " colours", kLabel, kLabelScale);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // The character comes from the palette's own list, so find returns an entry and e needs no
    // null check.
    const Palette::Entry* e = palette.find(chars[i]);
    int cx = kMargin + static_cast<int>(i % kColumns) * kCellW;
    int cy = kMargin + kLabelH + 8 + static_cast<int>(i / kColumns) * kCellH;
    fill(img, cx, cy, kSwatch + 2, kSwatch + 2, kFrameLine);
    fill(img, cx + 1, cy + 1, kSwatch, kSwatch, over(kCheckA, e->color));
    drawText(img, cx + kSwatch + 8, cy + 2, std::string(1, chars[i]), kLabel, kLabelScale);
    // Exactly '#', six digits and the terminating zero. Alpha isn't printed.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", e->color.r, e->color.g, e->color.b);
    drawText(img, cx + kSwatch + 8 + 3 * kGlyphW, cy + 6, hex, kInfo, 1);
    // Cutting the name at 30 characters keeps it in its cell: 48 px of offset plus 30 * 6 is 228
    // of 240.
    drawText(img, cx + kSwatch + 8, cy + kLabelH + 6, e->name.substr(0, 30), kInfo, 1);
  }
  return img;
}

}  // namespace qb::spritec
