// A small dungeon corner drawn headless at three moments: an enemy bursting into pixels with its
// damage numbers flying, a dynamite scatter, and the message box sliding in. The pictures are
// written to the test folder (effects-*.png) for a person to look at; the checks catch the gross
// faults (nothing drawn where the bursts are, the box not in view).

#include <cstdio>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiCanvas.h"
#include "game/effects/DeathEffect.h"
#include "game/hud/MessBox.h"
#include "game/hud/NumDame.h"
#include "tests/game/effects/GameScene.h"
#include "tests/support/Png.h"

namespace game {
namespace {

/// The burst convention: keep spawning while the count is below a fresh draw from lo to hi.
int burst(qb::Random& rnd, qb::Vec2 at, qb::Color c, int lo, int hi) {
  int n = 0;
  while (n < rnd.range(lo, hi)) {
    DeathEffect::SpawnPixel(at, c.r, c.g, c.b);
    ++n;
  }
  return n;
}

/// Pixels of a screenshot that are not the background colour, in a box (screen pixels).
int inked(const std::string& path, int x0, int y0, int x1, int y1) {
  const qb::test::Shot s = qb::test::loadPng(path);
  if (s.px.empty()) return -1;
  return s.inked(s.at(2, 2), x0, y0, x1, y1);
}

class EffectsScreenshot : public test::GameScene {};

TEST_F(EffectsScreenshot, BurstNumbersAndMessageBox) {
  qb::World& w = world();
  auto& cam = w.createObject("Camera").addComponent<qb::Camera>();
  cam.viewHeight = 3.0f;
  cam.background = qb::Color(0.08f, 0.07f, 0.12f, 1.0f);
  cam.transform().setPosition(qb::Vec3(0.0f, 1.0f, 0.0f));

  // A stone floor with its top at y = 0, on the terrain layer.
  qb::GameObject& floor = w.createObject("Floor");
  floor.setLayer(1);
  floor.transform().setPosition(qb::Vec3(0.0f, -0.2f, 0.0f));
  floor.addComponent<qb::BoxCollider>().setSize(qb::Vec2(12.0f, 0.4f));
  for (int i = -10; i < 10; ++i) {
    qb::GameObject& t = w.createObject("Tile", &floor);
    t.transform().setPosition(qb::Vec3(0.4f * static_cast<float>(i), -0.4f, 0.0f));
    t.addComponent<qb::SpriteRenderer>().setSprite("tiles/tile_dungeon_t");
  }
  qb::GameObject& hero = placePlayer(qb::Vec3(-1.2f, 0.225f, 0.0f)).gameObject();
  hero.addComponent<qb::SpriteRenderer>().setSprite("player/player_idle");
  w.createFromNode(qb::Json::parse(R"({"name": "HUD", "components": [{"type": "UiCanvas"}],
                                       "children": [{"template": "templates/message_box.json"}]})"),
                   "effects screenshot");
  w.tick(1.0f / 60.0f);

  // An enemy dies at x = 0.6: bone-white and red runs, two damage numbers; a dynamite goes off
  // further right; the boss's message comes in.
  qb::Random& rnd = w.cosmeticRandom();
  const qb::Vec2 enemy(0.6f, 0.25f);
  int pixels = burst(rnd, enemy, qb::Color(0.93f, 0.9f, 0.8f, 1), 15, 20);
  pixels += burst(rnd, enemy, qb::Color(0.8f, 0.15f, 0.2f, 1), 5, 10);
  NumDame::SetNum(enemy, 12.0f);
  NumDame::SetNum(enemy, 7.5f);
  for (int i = 0; i < 30; ++i) DeathEffect::SpawnPixelCircle(qb::Vec2(2.2f, 0.1f), 1.0f, 0.6f, 0.15f, 20);
  MessBox::Instance->ShowTextBox("Congratulation !!", 2.0f);
  EXPECT_GE(pixels, 20);

  const std::string dir = qb::test::makeTempDir("effects-shots");
  struct Moment {
    const char* file;
    double at;
  };
  const double t0 = w.now();
  for (const Moment& m : {Moment{"effects-0.15s.png", 0.15}, Moment{"effects-0.5s.png", 0.5},
                          Moment{"effects-1.5s.png", 1.5}, Moment{"effects-2.5s.png", 2.5}}) {
    while (w.now() - t0 < m.at) w.tick(1.0f / 60.0f);
    // The longest message of the game replaces the first one at 1.5 s.
    if (m.at > 2.0) MessBox::Instance->ShowTextBox("thank :) the video ad will start before the reward ", 3.0f);
    while (w.now() - t0 < m.at + (m.at > 2.0 ? 0.4 : 0.0)) w.tick(1.0f / 60.0f);
    const std::string path = dir + "/" + m.file;
    std::string err;
    ASSERT_TRUE(host().render().saveScreenshot(path, &err)) << err;
    SCOPED_TRACE(m.file);
    // The screen is 1280 x 720 showing 3 units of height: 240 screen pixels per unit, the
    // camera's centre (0, 1) in the middle.
    auto sx = [](float x) { return static_cast<int>(640 + x * 240); };
    auto sy = [](float y) { return static_cast<int>(360 - (y - 1.0f) * 240); };
    EXPECT_GT(inked(path, sx(-0.5f), sy(2.2f), sx(3.5f), sy(0.0f)), 200) << "pixels and numbers above the floor";
    EXPECT_GT(inked(path, 300, 180, 980, 270), 2000) << "the message box under the top bar";
  }
  std::printf("screenshots in %s\n", dir.c_str());
}

}  // namespace
}  // namespace game
