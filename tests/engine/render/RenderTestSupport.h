#pragma once
// A small headless test scene: a 320x180 frame whose canvas is drawn 1:1 (one canvas pixel per
// screen pixel), a camera at the origin seeing 4.5 units top to bottom (40 canvas pixels per
// unit, so one art pixel is one screen pixel), and an in-memory atlas "test".
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/Png.h"

namespace qb::test {

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u, kWhite = 0xFFFFFFFFu,
                        kGray = 0xFF808080u, kBlack = 0xFF000000u;

/// Sprites of the "test" atlas (40 px per unit):
///   "arrow" 4x2, left half red, right half blue, pivot at its centre (2, 1)
///   "square" 8x8 white, pivot at its centre (4, 4)
///   "gray" 8x8 mid grey (128), pivot (4, 4)
///   "green" 8x8 green, pivot (4, 4)
///   "anim" two 2x2 frames: red, then green; pivot (0, 0)
///   "tile" 16x16 gray tile, pivot (0, 16)
void addTestAtlas();

/// Channel of an ARGB pixel: 16 red, 8 green, 0 blue.
inline int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255u); }

class RenderScene : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// A sprite object at a world position.
  SpriteRenderer& sprite(const std::string& ref, Vec3 pos, const std::string& layer = "Default", int order = 0);
  /// Takes an object out of the picture at once (removal itself waits for the end of a frame).
  void remove(Component& c) {
    c.gameObject().setActive(false);
    world.destroy(&c.gameObject());
  }
  /// Draws one frame and returns its screenshot.
  Shot frame();
  /// Canvas/screen pixel of a world point under the test camera (1:1).
  static int px(float worldX) { return 160 + static_cast<int>(worldX * 40.0f); }
  static int py(float worldY) { return 90 - static_cast<int>(worldY * 40.0f); }

  World world;
  std::unique_ptr<RenderSystem> render;
  Camera* camera = nullptr;
  std::string dir;
  RenderSettings saved;
};

}  // namespace qb::test
