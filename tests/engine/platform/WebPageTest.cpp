#include "engine/platform/WebPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qb {
namespace {

// The canvas reads R, G, B, A bytes; the frame holds 0xAARRGGBB words. Checked byte by byte,
// over widths that leave a tail after whole vectors and rows padded past their pixels.
TEST(WebPage, CanvasBytesAreRgbaOpaqueAndSkipRowPadding) {
  struct Case {
    int width, height, padPixels;
  };
  for (const Case c : {Case{1, 1, 0}, Case{4, 2, 0}, Case{7, 3, 1}, Case{17, 2, 3}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " pad " << c.padPixels);
    const int stride = c.width + c.padPixels;
    std::vector<std::uint32_t> frame(static_cast<size_t>(stride * c.height), 0xDEADBEEFu);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        frame[static_cast<size_t>(y * stride + x)] = 0x00102030u * static_cast<std::uint32_t>(x + 1) +
                                                     0x01000000u * static_cast<std::uint32_t>(y * 37) +
                                                     0x000000FFu * static_cast<std::uint32_t>((x + y) & 1);
    std::vector<std::uint32_t> out(static_cast<size_t>(c.width * c.height), 0);
    toCanvasBytes(frame.data(), c.width, c.height, stride * 4, out.data());
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const std::uint32_t p = frame[static_cast<size_t>(y * stride + x)];
        unsigned char got[4];
        std::memcpy(got, &out[static_cast<size_t>(y * c.width + x)], 4);
        EXPECT_EQ(got[0], (p >> 16) & 0xFF) << x << "," << y << " red";
        EXPECT_EQ(got[1], (p >> 8) & 0xFF) << x << "," << y << " green";
        EXPECT_EQ(got[2], p & 0xFF) << x << "," << y << " blue";
        EXPECT_EQ(got[3], 0xFF) << x << "," << y << " alpha";
      }
  }
}

}  // namespace
}  // namespace qb
