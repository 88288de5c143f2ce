// Fuzzes the atlas description reader over a fixed 16x16 picture: every frame it accepts must
// lie inside the picture, and every pixel of it is read (ASan stops a read outside).
#include <cstdlib>

#include "engine/render/Atlas.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto j = qb::fuzz::json(data, size);
  if (!j) return 0;
  qb::AtlasImage image;
  image.width = image.height = 16;
  image.pixels.assign(256, 0xFF336699u);
  qb::fuzz::expectAcceptedOrRefused("atlases/fuzz.json", [&] {
    auto atlas = qb::Atlas::fromJson("fuzz", *j, image, "atlases/fuzz.json");
    std::uint32_t sum = 0;
    for (const auto& [name, sprite] : atlas->sprites())
      for (const qb::SpriteFrame& f : sprite.frames)
        for (int y = f.y; y < f.y + f.h; ++y)
          for (int x = f.x; x < f.x + f.w; ++x) sum += atlas->image().at(x, y);
    if (sum == 1) std::abort();  // keeps the reads
  });
  return 0;
}
