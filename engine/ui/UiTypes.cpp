/*
 * Reads anchors from data and paints pictures into screen rectangles for the widgets. An anchor
 * arrives as a name or as a pair of fractions, and both end up as a UiAnchor. drawPicture picks
 * between a plain fill, one stretched sprite and nine clipped draws, depending on the sprite's
 * frame and the room available.
 */
#include "engine/ui/UiTypes.h"

#include <algorithm>
#include <cctype>

#include "engine/render/Atlas.h"

namespace qb {

bool UiAnchor::fromName(std::string_view name, UiAnchor& out) {
  std::string n;
  // Folds spellings together, so "Top-Left" and "top_left" both become "topleft". The unsigned
  // char cast matters because std::tolower is undefined for negative values other than EOF.
  for (char c : name)
    if (c != '-' && c != '_' && c != ' ') n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Named {
    const char* name;
    float x, y;
  };
  static const Named table[] = {
      {"topleft", 0, 0},      {"top", 0.5f, 0},   {"topright", 1, 0},   {"left", 0, 0.5f},   {"center", 0.5f, 0.5f},
      {"centre", 0.5f, 0.5f}, {"right", 1, 0.5f}, {"bottomleft", 0, 1}, {"bottom", 0.5f, 1}, {"bottomright", 1, 1}};
  if (n == "stretch") {
    out = UiAnchor{Vec2(0.0f), true};
    return true;
  }
  for (const Named& t : table)
    if (n == t.name) {
      out = UiAnchor{Vec2(t.x, t.y), false};
      return true;
    }
  // `out` is written only on a match, so an unknown name leaves the caller's anchor as it was.
  return false;
}

Vec2 spriteSize(const SpriteRef& sprite) {
  if (const SpriteFrame* f = sprite.resolve()) return Vec2(static_cast<float>(f->w), static_cast<float>(f->h));
  return Vec2(0.0f);
}

void drawPicture(UiBackend& backend, const SpriteRef& sprite, const ScreenRect& rect, const Color& color, int scale,
                 bool flipX, bool flipY) {
  if (color.a <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f) return;
  if (sprite.empty()) {
    backend.fillRect(rect, color);
    return;
  }
  const SpriteFrame* f = sprite.resolve();
  const float s = static_cast<float>(std::max(1, scale));
  // The corners need room at full scale: insets of 4 and 4 at scale 3 take 24 pixels, and in
  // anything narrower they would overlap, so the frame is stretched whole.
  if (!f || !f->sliced || rect.w < static_cast<float>(f->slice[0] + f->slice[2]) * s ||
      rect.h < static_cast<float>(f->slice[1] + f->slice[3]) * s) {
    backend.drawSprite(sprite, rect, color, flipX, flipY);
    return;
  }
  // Nine cells; each draws the whole frame scaled so that its part of the frame lands on the
  // cell, clipped to the cell. Corners stay at the UI scale, so their pixels stay square.
  const float tw = static_cast<float>(f->w), th = static_cast<float>(f->h);
  // Cut lines in the frame, matched one to one by those on screen below. A 16-pixel-wide frame
  // with insets of 4 is cut at 0, 4, 12, 16; over a 100-pixel rectangle at x 0 and scale 2 these
  // land on 0, 8, 92, 100.
  const float texX[4] = {0, static_cast<float>(f->slice[0]), tw - static_cast<float>(f->slice[2]), tw};
  const float texY[4] = {0, static_cast<float>(f->slice[1]), th - static_cast<float>(f->slice[3]), th};
  const float dstX[4] = {rect.x, rect.x + texX[1] * s, rect.x + rect.w - static_cast<float>(f->slice[2]) * s,
                         rect.x + rect.w};
  const float dstY[4] = {rect.y, rect.y + texY[1] * s, rect.y + rect.h - static_cast<float>(f->slice[3]) * s,
                         rect.y + rect.h};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const float cw = dstX[i + 1] - dstX[i], ch = dstY[j + 1] - dstY[j];
      const float tcw = texX[i + 1] - texX[i], tch = texY[j + 1] - texY[j];
      // A zero inset makes an empty row or column; skipping it also keeps the divisions below from
      // dividing by zero.
      if (cw <= 0 || ch <= 0 || tcw <= 0 || tch <= 0) continue;
      const float sx = cw / tcw, sy = ch / tch;
      const ScreenRect cell{dstX[i], dstY[j], cw, ch};
      backend.setClip(&cell);
      // In that example the middle column stretches 8 frame pixels over 84, a factor of 10.5. The
      // whole frame is drawn 168 wide from 8 - 4 * 10.5 = -34, which puts its pixels 4 to 12
      // exactly on 8 to 92.
      backend.drawSprite(sprite, ScreenRect{dstX[i] - texX[i] * sx, dstY[j] - texY[j] * sy, tw * sx, th * sy}, color,
                         false, false);
    }
  // Lifts the clip entirely, so a caller that had set its own must set it again.
  backend.setClip(nullptr);
}

void FieldTraits<UiAnchor>::read(const nlohmann::json& j, UiAnchor& out, RefResolver& r) {
  if (j.is_string()) {
    if (!UiAnchor::fromName(j.get<std::string>(), out))
      throw FieldError(
          "unknown anchor \"" + j.get<std::string>() +
          "\" (expected topLeft, top, topRight, left, center, right, bottomLeft, bottom, bottomRight or stretch)");
    return;
  }
  Vec2 p;
  FieldTraits<Vec2>::read(j, p, r);
  // Both ends are allowed: [0.5, 1] is the middle of the bottom edge.
  if (p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1) throw FieldError("anchor fractions run from 0 to 1");
  out = UiAnchor{p, false};
}

}  // namespace qb
