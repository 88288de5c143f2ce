// ScreenFrame's copies checked against a frozen copy of the code they replaced: the same pixels,
// to the last bit, over a table of edge cases and many seeded random ones (tints, see-through and
// opaque texels, whole and fractional scales, mirrored pictures, clips at each edge, a frame whose
// rows are padded). The padding is compared too: nothing may be written outside a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Atlas.h"
#include "engine/render/Canvas.h"
#include "engine/render/ScreenFrame.h"
#include "tests/engine/render/oracles/ScreenFrameReference.h"

namespace qb::test {
namespace {

// ---- the cases ----

// A frame with padded rows (the pitch is wider than the width, as a window's often is), every
// pixel and every padding word different, alpha included.
struct Pixels {
  int w = 0, h = 0, stride = 0;  // stride in pixels
  std::vector<std::uint32_t> px;
  // The same size and seed give the same contents. The buffer covers the padding too, so a write
  // past a row's end changes a word that is compared.
  Pixels(int width, int height, std::uint32_t seed) : w(width), h(height), stride(width + 3) {
    px.resize(static_cast<size_t>(stride) * static_cast<size_t>(h));
    Random rng(seed);
    for (std::uint32_t& p : px) p = rng.next();
  }
  // In bytes, as attach() expects, at four bytes a pixel.
  int pitch() const { return stride * 4; }
};

// Texels whose alpha is mostly one of the edge values 0, 1, 254 and 255, the rest anything.
AtlasImage randomPicture(Random& rng, int w, int h) {
  AtlasImage img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  static constexpr std::uint32_t kAlphas[] = {0u, 1u, 254u, 255u, 255u, 0u};
  for (std::uint32_t& t : img.pixels) {
    const int pick = rng.range(0, 7);
    // A pick of 0 to 5 takes a table entry, where 0 and 255 appear twice and 1 and 254 once; a
    // higher pick draws any alpha. The edge values reach the skip, blend and overwrite branches
    // far more often than even draws would.
    const std::uint32_t a = pick < 6 ? kAlphas[pick] : static_cast<std::uint32_t>(rng.range(0, 255));
    t = (a << 24) | (rng.next() & 0xFFFFFFu);
  }
  return img;
}

// A case's clip: all zero means none.
bool hasClip(const ScreenPixels& c) { return c.x0 != 0 || c.y0 != 0 || c.x1 != 0 || c.y1 != 0; }

// Walks the whole buffers, padding included, and expects both to have the same size.
size_t differingWords(const Pixels& a, const Pixels& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.px.size(); ++i) n += a.px[i] != b.px[i];
  return n;
}

// The frozen and the new frame side by side over two copies of the same pixels; `both` makes the
// same call on each.
struct SideBySide {
  // Declared in this order because now is copied from was, and members are initialised in order of
  // declaration. Both frames then point into these buffers, which must not be resized.
  Pixels was, now;
  FrozenFrame before;
  ScreenFrame after;
  SideBySide(int w, int h, std::uint32_t seed) : was(w, h, seed), now(was) {
    before.attach(was.px.data(), was.w, was.h, was.pitch());
    after.attach(now.px.data(), now.w, now.h, now.pitch());
  }
  // A copy's frames would still point at the pixels of the original.
  SideBySide(const SideBySide&) = delete;
  template <class F>
  void both(F f) {
    // The two frames have different types, so the callable has to be generic, taking auto&.
    f(before);
    f(after);
  }
  void clip(const ScreenPixels& c) {
    // A clip with no area still counts as a clip unless all four numbers are zero: {20, 0, 30, 0}
    // is passed on and must stop all drawing.
    both([&](auto& frame) { frame.setClip(hasClip(c) ? &c : nullptr); });
  }
  size_t differing() const { return differingWords(was, now); }
};

// Source rectangle in texels, destination in pixels, then the tint, in the order blit takes them.
struct BlitCase {
  std::string name;
  float sx, sy, sw, sh, x, y, w, h;
  std::uint8_t r, g, b, a;
  ScreenPixels clip;  // all zero: no clip
};

TEST(ScreenFrameCopies, BlitGivesTheSamePixelsAsBefore) {
  // A fixed seed keeps the picture and the random cases the same on each run, so a failing name
  // can be found again.
  Random rng(18);
  const AtlasImage img = randomPicture(rng, 24, 20);
  std::vector<BlitCase> cases = {
      {"plain, 3 px a texel", 2, 3, 10, 8, 5, 4, 30, 24, 255, 255, 255, 255, {}},
      {"1 px a texel", 0, 0, 24, 20, 3, 2, 24, 20, 255, 255, 255, 255, {}},
      {"2 px a texel", 1, 1, 12, 10, 0, 0, 24, 20, 255, 255, 255, 255, {}},
      {"4 px a texel", 4, 2, 8, 6, 7, 5, 32, 24, 255, 255, 255, 255, {}},
      {"5 px a texel", 0, 0, 9, 7, 1, 1, 45, 35, 255, 255, 255, 255, {}},
      {"coloured tint", 2, 3, 10, 8, 5, 4, 30, 24, 217, 140, 255, 255, {}},
      {"translucent tint", 2, 3, 10, 8, 5, 4, 30, 24, 255, 255, 255, 204, {}},
      {"half see-through tint", 2, 3, 10, 8, 5, 4, 30, 24, 255, 255, 255, 128, {}},
      {"faint coloured tint", 2, 3, 10, 8, 5, 4, 30, 24, 40, 200, 90, 1, {}},
      {"black tint", 2, 3, 10, 8, 5, 4, 30, 24, 0, 0, 0, 255, {}},
      {"3 px wide, 1.875 tall", 0, 0, 24, 16, 2, 3, 72, 30, 255, 255, 255, 255, {}},
      {"fractional scale 3.6", 3, 2, 20, 16, 6, 5, 72, 57.6f, 255, 255, 255, 255, {}},
      {"fractional scale, fractional corner", 3, 2, 20, 16, 6.3f, 5.7f, 49.1f, 33.3f, 255, 255, 255, 204, {}},
      {"whole scale, fractional corner", 0, 0, 10, 10, 4.5f, 2.25f, 30, 30, 255, 255, 255, 255, {}},
      {"squeezed: fewer pixels than texels", 0, 0, 24, 20, 10, 10, 9, 7, 255, 255, 255, 255, {}},
      {"mirrored across", 12, 0, -12, 10, 4, 4, 36, 30, 255, 255, 255, 255, {}},
      {"mirrored down", 0, 10, 12, -10, 4, 4, 36, 30, 255, 255, 255, 128, {}},
      {"mirrored both ways", 20, 18, -16, -14, 2, 1, 48, 42, 200, 255, 255, 255, {}},
      {"mirrored, fractional scale", 20, 0, -20, 20, 3, 3, 50, 45, 255, 255, 255, 255, {}},
      {"clip left", 0, 0, 12, 10, 4, 4, 36, 30, 255, 255, 255, 230, {20, 0, 64, 48}},
      {"clip right", 0, 0, 12, 10, 4, 4, 36, 30, 255, 255, 255, 230, {0, 0, 17, 48}},
      {"clip top", 0, 0, 12, 10, 4, 4, 36, 30, 255, 255, 255, 230, {0, 13, 64, 48}},
      {"clip bottom", 0, 0, 12, 10, 4, 4, 36, 30, 255, 255, 255, 230, {0, 0, 64, 21}},
      {"clip inside, a texel cut on every side", 0, 0, 12, 10, 4, 4, 36, 30, 255, 255, 255, 255, {11, 9, 29, 26}},
      {"negative corner, off the top left", 2, 2, 16, 16, -20, -13, 48, 48, 255, 255, 255, 255, {}},
      {"off the bottom right", 2, 2, 16, 16, 40, 30, 48, 48, 180, 255, 120, 160, {}},
      {"wider than the frame", 0, 4, 24, 2, -548, -3, 2376, 45, 255, 255, 255, 255, {}},
      {"outside the picture: clamped", 18, 15, 12, 10, 3, 3, 36, 30, 255, 255, 255, 255, {}},
      {"empty clip", 0, 0, 12, 10, 4, 4, 36, 30, 255, 255, 255, 255, {20, 0, 30, 0}},
  };
  for (int i = 0; i < 300; ++i) {  // random ones, whole and fractional
    BlitCase c;
    c.name = "random " + std::to_string(i);
    c.sx = static_cast<float>(rng.range(0, 20));
    c.sy = static_cast<float>(rng.range(0, 16));
    // The size is limited by the corner already drawn, which keeps the source within the 24x20
    // picture.
    c.sw = static_cast<float>(rng.range(1, 24 - static_cast<int>(c.sx)));
    c.sh = static_cast<float>(rng.range(1, 20 - static_cast<int>(c.sy)));
    // Kind 0 uses one whole scale both ways, kind 1 a whole scale across only, kind 2 a free scale
    // at a whole corner, and kind 3 a free scale at a fractional corner.
    const int kind = rng.range(0, 3);
    const float k = kind < 2 ? static_cast<float>(rng.range(1, 5)) : rng.range(0.4f, 5.0f);
    c.x = static_cast<float>(rng.range(-30, 60)) + (kind == 3 ? rng.range(0.0f, 1.0f) : 0.0f);
    c.y = static_cast<float>(rng.range(-30, 45)) + (kind == 3 ? rng.range(0.0f, 1.0f) : 0.0f);
    c.w = c.sw * k;
    c.h = c.sh * (kind == 0 ? k : rng.range(0.4f, 5.0f));
    if (rng.range(0, 4) == 0) {  // mirrored across or down
      // Start and size change together so that the same texels are covered: sx = 3 with sw = 5
      // becomes 8 with -5. The start has to move first, while the size is still positive.
      if (rng.range(0, 1)) c.sx += c.sw, c.sw = -c.sw;
      else c.sy += c.sh, c.sh = -c.sh;
    }
    // 0 leaves the picture untinted, 1 tints the colour only, and 2 and 3 tint colour and alpha.
    const int tint = rng.range(0, 3);
    c.r = tint == 0 ? 255 : static_cast<std::uint8_t>(rng.range(0, 255));
    c.g = tint == 0 ? 255 : static_cast<std::uint8_t>(rng.range(0, 255));
    c.b = tint == 0 ? 255 : static_cast<std::uint8_t>(rng.range(0, 255));
    c.a = tint < 2 ? 255 : static_cast<std::uint8_t>(rng.range(1, 255));
    if (rng.range(0, 2) == 0) {
      // The corners may lie outside the 64x48 frame, so setClip's clamping is exercised as well.
      // The far corner is drawn from the near one upwards, so the clip is not reversed.
      c.clip.x0 = rng.range(-5, 40);
      c.clip.y0 = rng.range(-5, 30);
      c.clip.x1 = rng.range(c.clip.x0, 70);
      c.clip.y1 = rng.range(c.clip.y0, 55);
    }
    cases.push_back(c);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const BlitCase& c = cases[i];
    SCOPED_TRACE(c.name);
    // Each case starts from a new background with its own seed, so an error in one cannot carry
    // into the next.
    SideBySide f(64, 48, static_cast<std::uint32_t>(i + 1));
    f.clip(c.clip);
    f.both([&](auto& frame) { frame.blit(img, c.sx, c.sy, c.sw, c.sh, c.x, c.y, c.w, c.h, c.r, c.g, c.b, c.a); });
    EXPECT_EQ(f.differing(), 0u);
  }
}

TEST(ScreenFrameCopies, FillGivesTheSamePixelsAsBefore) {
  // Every destination value under every alpha, channel by channel: pixel x holds x in all four
  // channels, row a is filled at alpha a.
  {
    SideBySide f(256, 256, 1);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const size_t i = static_cast<size_t>(y * f.was.stride + x);
        f.was.px[i] = f.now.px[i] = 0x01010101u * static_cast<std::uint32_t>(x);
      }
    for (int a = 0; a < 256; ++a) {
      const auto r = static_cast<std::uint8_t>(a * 7), g = static_cast<std::uint8_t>(255 - a),
                 b = static_cast<std::uint8_t>(a * 13 + 5);
      f.both([&](auto& frame) { frame.fill(0, static_cast<float>(a), 256, 1, r, g, b, static_cast<std::uint8_t>(a)); });
    }
    EXPECT_EQ(f.differing(), 0u) << "every pixel value under every alpha";
  }
  struct FillCase {
    float x, y, w, h;
    std::uint8_t r, g, b, a;
    ScreenPixels clip;
  };
  std::vector<FillCase> cases = {
      {4, 3, 20, 10, 255, 255, 255, 255, {}},
      {4, 3, 20, 10, 0, 0, 0, 128, {}},
      {4, 3, 20, 10, 200, 30, 90, 1, {}},
      {4, 3, 20, 10, 200, 30, 90, 254, {}},
      {-10, -8, 30, 20, 10, 200, 30, 77, {}},
      {50, 40, 30, 20, 10, 200, 30, 77, {}},
      {2.7f, 3.2f, 20.6f, 9.9f, 90, 90, 90, 160, {}},
      {0, 0, 64, 48, 9, 8, 7, 100, {10, 5, 30, 40}},
      {0, 0, 64, 48, 9, 8, 7, 100, {0, 0, 64, 0}},
      {4, 3, 20, 10, 1, 2, 3, 0, {}},
  };
  Random rng(81);
  for (int i = 0; i < 200; ++i) {
    FillCase c{static_cast<float>(rng.range(-20, 60)),
               static_cast<float>(rng.range(-20, 45)),
               rng.range(0.0f, 70.0f),
               rng.range(0.0f, 50.0f),
               static_cast<std::uint8_t>(rng.range(0, 255)),
               static_cast<std::uint8_t>(rng.range(0, 255)),
               static_cast<std::uint8_t>(rng.range(0, 255)),
               static_cast<std::uint8_t>(rng.range(0, 255)),
               {}};
    if (rng.range(0, 2) == 0)
      c.clip = ScreenPixels{rng.range(0, 30), rng.range(0, 20), rng.range(30, 64), rng.range(20, 48)};
    cases.push_back(c);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const FillCase& c = cases[i];
    SCOPED_TRACE("fill case " + std::to_string(i));
    SideBySide f(64, 48, static_cast<std::uint32_t>(i + 7));
    f.clip(c.clip);
    f.both([&](auto& frame) { frame.fill(c.x, c.y, c.w, c.h, c.r, c.g, c.b, c.a); });
    EXPECT_EQ(f.differing(), 0u);
  }
}

TEST(ScreenFrameCopies, UpscaleGivesTheSamePixelsAsBefore) {
  // Canvas size, frame size, offset of the canvas on the screen, and scale.
  struct UpscaleCase {
    const char* name;
    int cw, ch, fw, fh, offX, offY;
    float k;
  };
  // Between them the cases reach each branch of the reference: cut first and last columns, the
  // pair store at scale 2, bands, sampling and the fully hidden canvas. In the 1x1 case at scale 3
  // no whole block fits in the 2x2 frame, so the final partial fill draws everything.
  const UpscaleCase cases[] = {
      {"k 2, exact fit", 32, 18, 64, 36, 0, 0, 2.0f},
      {"k 2, canvas overhangs by a pixel", 33, 19, 65, 37, 0, 0, 2.0f},
      {"k 2, negative offsets", 34, 20, 64, 36, -3, -1, 2.0f},
      {"k 2, centred with black bands", 20, 12, 64, 36, 11, 5, 2.0f},
      {"k 3, exact fit", 22, 12, 66, 36, 0, 0, 3.0f},
      {"k 3, negative offsets cut a block", 24, 14, 64, 36, -2, -1, 3.0f},
      {"k 3, offsets -1 and the last block cut", 23, 13, 64, 37, -1, -2, 3.0f},
      {"k 3, centred with black bands", 15, 9, 64, 36, 9, 4, 3.0f},
      {"k 1", 40, 30, 40, 30, 0, 0, 1.0f},
      {"k 4, cut", 17, 10, 64, 36, -5, -3, 4.0f},
      {"k 5", 13, 8, 64, 36, -1, 0, 5.0f},
      {"fractional 2.5", 26, 15, 64, 36, 0, 0, 2.5f},
      {"fractional 1.8, negative offsets", 38, 22, 64, 36, -2, -3, 1.8f},
      {"fractional 3.2, bands", 15, 9, 64, 36, 4, 3, 3.2f},
      {"k 2 entirely off the frame", 10, 10, 64, 36, 70, 0, 2.0f},
      {"narrower than one block", 1, 1, 2, 2, 0, 0, 3.0f},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const UpscaleCase& c = cases[i];
    SCOPED_TRACE(c.name);
    Canvas canvas;
    canvas.resize(c.cw, c.ch);
    Random rng(static_cast<std::uint64_t>(i + 100));
    // Random colours make neighbouring canvas pixels differ, so sampling one column or row too far
    // shows up as a mismatch.
    for (int p = 0; p < c.cw * c.ch; ++p) canvas.data()[p] = rng.next();
    SideBySide f(c.fw, c.fh, static_cast<std::uint32_t>(i + 3));
    f.both([&](auto& frame) { frame.upscale(canvas, c.offX, c.offY, c.k); });
    EXPECT_EQ(f.differing(), 0u);
  }
}

// A frame kept from one upscale to the next redraws only what changed: over a run of frames with
// canvas pieces changing, the UI drawing over the canvas and the black bands, layouts switching
// and a clear, it must end every frame exactly as a full redraw does.
TEST(ScreenFrameCopies, KeptFramesEndAsAFullRedraw) {
  struct Layout {
    int cw, ch, offX, offY, k;
  };
  const Layout layouts[] = {
      {36, 21, -1, -1, 2}, {36, 21, 0, 0, 2}, {25, 15, -2, 0, 3}, {20, 12, 6, 3, 3}, {18, 10, 3, 0, 4}};
  Random rng(1818);
  const AtlasImage img = randomPicture(rng, 16, 12);
  SideBySide f(70, 42, 5);
  Pixels& now = f.now;
  Canvas canvas;
  const Layout* l = &layouts[0];
  canvas.resize(l->cw, l->ch);
  for (int p = 0; p < l->cw * l->ch; ++p) canvas.data()[p] = rng.next();
  std::vector<std::uint32_t> last;  // the canvas of the frame before
  for (int frame = 0; frame < 240; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    std::vector<std::uint32_t> lastButOne = last;
    last.assign(canvas.data(), canvas.data() + l->cw * l->ch);
    if (frame % 40 == 0 && frame > 0) {  // another layout (a resize, another scale)
      l = &layouts[static_cast<size_t>(frame / 40) % std::size(layouts)];
      canvas.resize(l->cw, l->ch);
      for (int p = 0; p < l->cw * l->ch; ++p) canvas.data()[p] = rng.next();
    }
    const int change = frame == 100 ? 9 : rng.range(0, 9);
    if (change == 7 && lastButOne.size() == last.size()) {  // back to the frame before last (a blink)
      std::copy(lastButOne.begin(), lastButOne.end(), canvas.data());
    } else if (change == 0) {  // the camera moved: everything differs
      for (int p = 0; p < l->cw * l->ch; ++p) canvas.data()[p] = rng.next();
    } else if (change < 7) {  // a few pieces: sprites moving, a light flickering
      for (int n = rng.range(1, 4); n > 0; --n) {
        const int x = rng.range(0, l->cw - 1), y = rng.range(0, l->ch - 1);
        const int x1 = std::min(l->cw, x + rng.range(1, 40)), y1 = std::min(l->ch, y + rng.range(1, 4));
        for (int yy = y; yy < y1; ++yy)
          for (int xx = x; xx < x1; ++xx) canvas.data()[yy * l->cw + xx] = rng.next();
      }
    }                  // else nothing changed
    if (frame == 100)  // once: the pixels are not kept (a window surface made anew holds anything)
      for (int y = 0; y < now.h; ++y)
        for (int x = 0; x < now.w; ++x) now.px[static_cast<size_t>(y * now.stride + x)] = rng.next();
    f.after.attach(now.px.data(), now.w, now.h, now.pitch(), frame != 100);
    f.clip(ScreenPixels{});
    if (frame == 150)  // no camera: the frame is cleared
      f.both([&](auto& s) { s.clear(); });
    else f.both([&](auto& s) { s.upscale(canvas, l->offX, l->offY, static_cast<float>(l->k)); });
    ASSERT_EQ(f.differing(), 0u) << "after the upscale";
    for (int n = rng.range(0, 4); n > 0; --n) {  // the UI: pictures and fills, some over the bands
      const float x = static_cast<float>(rng.range(-10, 65)), y = static_cast<float>(rng.range(-10, 38));
      if (rng.range(0, 3) == 0) {
        f.clip(ScreenPixels{rng.range(0, 30), rng.range(0, 20), rng.range(30, 70), rng.range(20, 42)});
      }
      if (rng.range(0, 2) == 0) {
        const auto a = static_cast<std::uint8_t>(rng.range(1, 255));
        const float w = static_cast<float>(rng.range(1, 30)), h = static_cast<float>(rng.range(1, 20));
        f.both([&](auto& s) { s.fill(x, y, w, h, 30, 60, 90, a); });
      } else {
        const float k = static_cast<float>(rng.range(1, 3));
        f.both([&](auto& s) { s.blit(img, 0, 0, 16, 12, x, y, 16 * k, 12 * k, 255, 255, 255, 204); });
      }
    }
    ASSERT_EQ(f.differing(), 0u) << "after the UI";
  }
}

}  // namespace
}  // namespace qb::test
