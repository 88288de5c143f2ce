// Death pixels: the pushes of the three spawns (away from the player, the square scatter, the
// facing), the jitter, unclamped colours, the 3 to 7 s lifetime, and the shipped pixel template
// landing on terrain while passing through the characters.
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/effects/DeathEffect.h"
#include "game/items/ItemAsset.h"
#include "tests/game/effects/GameScene.h"

namespace game {
namespace {

// A weightless 1 kg pixel with no drag and no collider: one physics step after the spawn its
// velocity is exactly push x 0.02 s, so the push can be read back.
const char* const kMeasuringPixel = R"({
  "name": "MeasuredPixel", "layer": 4,
  "components": [
    {"type": "SpriteRenderer", "sprite": "fx/pixel_2"},
    {"type": "Rigidbody", "mass": 1, "gravityScale": 0, "drag": 0, "angularDrag": 0},
    {"type": "DeathEffect", "rb": "."}
  ]})";

// Gives the tests a pixel whose push can be measured. Call useMeasuringPixel before
// spawnAndMeasure, because pushOf's arithmetic holds only for a weightless 1 kg body without drag.
// Tests of the shipped pixel skip that call.
class DeathEffectTest : public test::GameScene {
 protected:
  void useMeasuringPixel() {
    qb::GameObject& reg = world().createObject("Registry");
    // The object stays inactive while the component is added and filled, so the registry becomes
    // active with its template already in place.
    reg.setActive(false);
    auto& assets = reg.addComponent<ItemAsset>();
    assets.pixel.tpl = qb::Template::fromJson(qb::Json::parse(kMeasuringPixel), "measuring pixel");
    reg.setActive(true);
    ASSERT_EQ(deathPixelTemplate(), assets.pixel.get());
  }
  /// The whole-number push each pixel got, read from its velocity after one step.
  static qb::Vec2 pushOf(const DeathEffect& p) {
    // A push of 24 on 1 kg for 0.02 s gives a velocity of 0.48, and dividing by 0.02 gives 24
    // back. The checks against the rounded value fail if the push was not a whole number.
    const qb::Vec2 v = p.rb->velocity() / 0.02f;
    const qb::Vec2 r(std::round(v.x), std::round(v.y));
    EXPECT_NEAR(v.x, r.x, 1e-3f);
    EXPECT_NEAR(v.y, r.y, 1e-3f);
    return r;
  }
  // Spawns the whole batch first, then reads every push after one shared step. A null spawn fails
  // the test but is left out of the result, which may then be shorter than n.
  std::vector<qb::Vec2> spawnAndMeasure(int n, const std::function<DeathEffect*()>& spawn) {
    std::vector<qb::Handle<DeathEffect>> pixels;
    for (int i = 0; i < n; ++i) {
      DeathEffect* p = spawn();
      EXPECT_NE(p, nullptr);
      if (p) pixels.emplace_back(p);
    }
    step();
    std::vector<qb::Vec2> out;
    for (auto& p : pixels) out.push_back(pushOf(*p));
    return out;
  }
};

TEST_F(DeathEffectTest, PushesFollowEachSpawnsRule) {
  useMeasuringPixel();
  const qb::Vec2 at(1.0f, 2.0f);
  struct Case {
    const char* what;
    float playerX;  // NAN: no player
    std::function<DeathEffect*()> spawn;
    // Both ends are inclusive. Equal ends mean that the axis must have exactly that push.
    int xLo, xHi, yLo, yHi;
  };
  // The spawn point is at x = 1 and the jitter is at most half a unit, so a player at 50 or -50 is
  // clearly on one side of every pixel. Only a facing of exactly -1 pushes left; -2 goes right
  // like 0 and 1. For the scatter the upper end is left out: 6 gives -6 to 5.
  const Case cases[] = {
      {"player to the right: pushed left", 50.0f, [&] { return DeathEffect::SpawnPixel(at, 1, 0, 0); }, -39, 0, 0, 24},
      {"player to the left: pushed right", -50.0f, [&] { return DeathEffect::SpawnPixel(at, 1, 0, 0); }, 0, 39, 0, 24},
      {"no player: straight up", NAN, [&] { return DeathEffect::SpawnPixel(at, 1, 0, 0); }, 0, 0, 0, 24},
      {"facing -1: left", NAN, [&] { return DeathEffect::SpawnPixelOP(at, 1, 1, 1, -1); }, -39, 0, 0, 24},
      {"facing 1: right", NAN, [&] { return DeathEffect::SpawnPixelOP(at, 1, 1, 1, 1); }, 0, 39, 0, 24},
      {"facing 0: right", NAN, [&] { return DeathEffect::SpawnPixelOP(at, 1, 1, 1, 0); }, 0, 39, 0, 24},
      {"facing -2: right", NAN, [&] { return DeathEffect::SpawnPixelOP(at, 1, 1, 1, -2); }, 0, 39, 0, 24},
      {"radious 6: -6 to 5 both ways", 50.0f, [&] { return DeathEffect::SpawnPixelCircle(at, 1, 1, 1, 6); }, -6, 5, -6,
       5},
      {"radious 1: -1 or 0", NAN, [&] { return DeathEffect::SpawnPixelCircle(at, 1, 1, 1, 1); }, -1, 0, -1, 0},
      {"radious 0: no push", 50.0f, [&] { return DeathEffect::SpawnPixelCircle(at, 1, 1, 1, 0); }, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qb::GameObject* player = std::isnan(c.playerX) ? nullptr : &placePlayer(qb::Vec3(c.playerX, 0, 0)).gameObject();
    const auto pushes = spawnAndMeasure(300, c.spawn);
    // Starts with the extremes swapped, so the first push replaces both.
    qb::Vec2 lo(1e9f), hi(-1e9f);
    for (const qb::Vec2& p : pushes) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    EXPECT_GE(lo.x, c.xLo);
    EXPECT_LE(hi.x, c.xHi);
    EXPECT_GE(lo.y, c.yLo);
    EXPECT_LE(hi.y, c.yHi);
    // The ranges are used, not just respected (300 draws reach near both ends).
    EXPECT_LE(lo.x, c.xLo + (c.xHi - c.xLo) / 4.0f);
    // For limits -39 and 0 a quarter of the range is 9.75, so the lowest push must reach -29.25 or
    // less and the highest -9.75 or more. For -1 and 0 both values must occur.
    EXPECT_GE(hi.x, c.xHi - (c.xHi - c.xLo) / 4.0f);
    EXPECT_LE(lo.y, c.yLo + (c.yHi - c.yLo) / 4.0f);
    EXPECT_GE(hi.y, c.yHi - (c.yHi - c.yLo) / 4.0f);
    // The player must be gone before the next case, since a case without one expects no sideways
    // push from SpawnPixel.
    if (player) world().destroy(player);
    step();
  }
}

TEST_F(DeathEffectTest, PixelLevelWithThePlayerGetsNoSidewaysPush) {
  useMeasuringPixel();
  const qb::Vec2 at(0.3f, -1.0f);
  // The jitter is the spawn's first draw: read it ahead and stand the player exactly there.
  qb::Random ahead = world().cosmeticRandom();
  // The generator was copied, so this draw does not advance the world's own and the spawn gets the
  // same number. The range has to match the spawn's jitter.
  const float jx = ahead.range(-0.5f, 0.5f);
  placePlayer(qb::Vec3(at.x + jx, 5.0f, 0.0f));
  DeathEffect* p = DeathEffect::SpawnPixel(at, 1, 1, 1);
  ASSERT_NE(p, nullptr);
  // Compares exactly on purpose: if the spawn drew anything else first, the pixel would stand to
  // one side of the player and the test would no longer cover the level case.
  ASSERT_EQ(p->transform().position().x, Player::Instance->transform().position().x);
  step();
  EXPECT_EQ(p->rb->velocity().x, 0.0f);
  EXPECT_GE(p->rb->velocity().y, 0.0f);
}

TEST_F(DeathEffectTest, PixelsStartAtOrAboveThePointInTheirColourFullyOpaque) {
  useMeasuringPixel();
  const qb::Vec2 at(-2.0f, 3.0f);
  for (int i = 0; i < 200; ++i) {
    // One caller passes 225 for white: handed over unchanged.
    DeathEffect* p = DeathEffect::SpawnPixelCircle(at, 225.0f, 0.5f, 1.5f, 3);
    ASSERT_NE(p, nullptr);
    const qb::Vec3 pos = p->transform().position();
    // No step runs between spawn and checks, so this is the bare jitter: half a unit either way in
    // x, but only upwards in y.
    EXPECT_GE(pos.x, at.x - 0.5f);
    EXPECT_LE(pos.x, at.x + 0.5f);
    EXPECT_GE(pos.y, at.y);
    EXPECT_LE(pos.y, at.y + 0.5f);
    EXPECT_EQ(pos.z, 0.0f);
    EXPECT_EQ(p->transform().localEulerAngles(), qb::Vec3(0.0f));
    // Red at 225 and blue at 1.5 would show any clamping to 1. The caller passes no alpha, so the
    // 1 comes from the spawn.
    EXPECT_EQ(p->gameObject().getComponent<qb::SpriteRenderer>()->color, qb::Color(225.0f, 0.5f, 1.5f, 1.0f));
  }
}

TEST_F(DeathEffectTest, EachPixelRemovesItselfBetweenThreeAndSevenSeconds) {
  std::vector<qb::Handle<qb::GameObject>> pixels;
  for (int i = 0; i < 40; ++i)
    pixels.emplace_back(&DeathEffect::SpawnPixelCircle(qb::Vec2(0, 50), 1, 1, 1, 4)->gameObject());
  // A handle turns false once its object is destroyed, so this counts the pixels still there
  // without touching dead ones.
  auto alive = [&] {
    int n = 0;
    for (auto& h : pixels) n += h ? 1 : 0;
    return n;
  };
  // The three checks fall at about 2.95, 4.95 and 7.05 s: just before the shortest lifetime, in
  // the middle, and just after the longest. The middle one would fail if all pixels shared one
  // lifetime.
  qb::test::runSeconds(world(), 2.95);
  EXPECT_EQ(alive(), 40);
  qb::test::runSeconds(world(), 2.0);
  EXPECT_GT(alive(), 0) << "lifetimes are spread over 3 to 7 s";
  EXPECT_LT(alive(), 40);
  qb::test::runSeconds(world(), 2.1);
  EXPECT_EQ(alive(), 0);
}

TEST_F(DeathEffectTest, ShippedPixelLandsOnTerrainAndFallsThroughCharacters) {
  // No registry in this scene: the spawns take the shipped template.
  ASSERT_FALSE(ItemAsset::Instance);
  struct Floor {
    const char* name;
    int layer;
    float x;
    bool holds;
  };
  // The floors are 3 wide and 4 apart. A pixel starts at most 0.5 from its floor's centre, well
  // inside the half width of 1.5, so it meets only its own floor.
  const Floor floors[] = {
      {"terrain", 1, 0.0f, true}, {"platform", 3, 4.0f, true}, {"player", 8, 8.0f, false}, {"enemy", 9, 12.0f, false}};
  std::vector<qb::Handle<DeathEffect>> pixels;
  for (const Floor& f : floors) {
    qb::GameObject& g = world().createObject(f.name);
    g.setLayer(f.layer);
    g.transform().setPosition(qb::Vec3(f.x, -1.0f, 0.0f));
    g.addComponent<qb::BoxCollider>().setSize(qb::Vec2(3.0f, 0.4f));
    // A radious of 0 gives no push, so the pixel drops straight down.
    pixels.emplace_back(DeathEffect::SpawnPixelCircle(qb::Vec2(f.x, 0.0f), 1, 1, 1, 0));
  }
  // Long enough to fall and settle, yet below the 3 s minimum lifetime, so the handles must still
  // be valid.
  qb::test::runSeconds(world(), 1.5);
  for (size_t i = 0; i < pixels.size(); ++i) {
    SCOPED_TRACE(floors[i].name);
    ASSERT_TRUE(pixels[i]);
    const float y = pixels[i]->transform().position().y;
    // The floor is centred at -1 and 0.4 high, so its top is at -0.8 and a resting pixel's centre
    // lies close to that. Below -2 the pixel is well past the underside at -1.2.
    if (floors[i].holds) {
      EXPECT_GT(y, -0.85f);
      EXPECT_LT(y, -0.7f);
    } else {
      EXPECT_LT(y, -2.0f);
    }
  }
}

TEST_F(DeathEffectTest, MissingTemplateIsReportedOnceAndSpawnsNothing) {
  qb::GameObject& reg = world().createObject("Registry");
  reg.setActive(false);
  auto& assets = reg.addComponent<ItemAsset>();
  // A template without components still yields an object, but one with no DeathEffect to return.
  // The null result also shows that the spawn does not fall back to the shipped pixel while a
  // registry supplies a template.
  assets.pixel.tpl =
      qb::Template::fromJson(qb::Json::parse(R"({"name": "NotAPixel", "components": []})"), "not a pixel");
  reg.setActive(true);
  qb::log::setCapture(true);
  qb::log::takeCaptured();
  EXPECT_EQ(DeathEffect::SpawnPixel(qb::Vec2(0), 1, 1, 1), nullptr);
  const std::string logged = qb::log::takeCaptured();
  // The message has to name both the template's label and the missing component.
  EXPECT_NE(logged.find("not a pixel"), std::string::npos) << logged;
  EXPECT_NE(logged.find("DeathEffect"), std::string::npos) << logged;
  // Runs a frame before the search, so a removal that waits for the tick has been carried out.
  step();
  EXPECT_EQ(world().find("NotAPixel"), nullptr) << "the half-made pixel is taken away";
  qb::log::setCapture(false);
}

}  // namespace
}  // namespace game
