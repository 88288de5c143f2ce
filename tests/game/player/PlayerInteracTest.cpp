// The character's vitals: damage and death, healing, the blinking invulnerability on layer 14 and
// the reach of weapons and characters that the pick-up button acts on.
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/ParamNames.h"

#include <cmath>
#include <ostream>
#include <vector>

#include "engine/physics/CircleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraShake.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSlider.h"
#include "game/effects/DeathBurst.h"
#include "game/effects/DeathEffect.h"
#include "game/hud/UI_Inventory.h"

namespace game::test {
namespace {

// Each vitals test starts from this room: a camera that can shake, a HUD with bar, buttons and
// three slots, a floor and the character at rest with full health. The raw pointers refer to
// objects the world owns, so they are valid until TearDown resets the host.
class Vitals : public PlayerFixture {
 protected:
  void SetUp() override {
    // The base SetUp has to run first, because world() reads the host it creates.
    PlayerFixture::SetUp();
    qb::GameObject& cam = world().createObject("Cam");
    cam.addComponent<qb::Camera>();
    shake_ = &cam.addComponent<qb::CameraShake>();

    qb::GameObject& hud = world().createObject("HUD");
    hud.addComponent<qb::UiCanvas>();
    auto& bar = world().createObject("Health", &hud).addComponent<qb::UiSlider>();
    // The maximum goes in before the value, since the bar holds its value to its own maximum.
    bar.setMaxValue(100.0f);
    bar.setValue(100.0f);
    pickup_ = &world().createObject("Pickup", &hud);
    power_ = &world().createObject("Power", &hud);
    inventory_ = &hud.addComponent<UI_Inventory>();
    inventory_->slider = qb::Handle<qb::UiSlider>(&bar);
    inventory_->Pickup = qb::Handle<qb::GameObject>(pickup_);
    inventory_->Power = qb::Handle<qb::GameObject>(power_);
    for (int i = 0; i < 3; ++i) {
      auto& img = world().createObject("Slot" + std::to_string(i), &hud).addComponent<qb::UiImage>();
      // The middle slot starts at full opacity and the others at half, so a later check that every
      // slot is at 0.5 proves the middle one was really dimmed.
      img.color = qb::Color(0.8f, 0.7f, 0.6f, i == 1 ? 1.0f : 0.5f);
      inventory_->slot.emplace_back(&img);
    }
    inventory_->SetPickPower(0, 1);

    floor();
    character({0.0f, 0.0f});
    // The character comes from a template that knows nothing of this HUD, so the link is made by
    // hand. Without it neither the bar nor the buttons would follow the vitals.
    vitals().uiInventory = qb::Handle<UI_Inventory>(inventory_);
    // A fatal failure inside settle() counts as a failed SetUp, and GoogleTest then skips the test
    // body.
    settle();
  }
  // Counts live DeathEffect components in the whole world, so 0 means that no burst has happened
  // yet.
  int pixels() { return static_cast<int>(world().findObjectsOfType<DeathEffect>().size()); }
  float alpha() { return object().getComponent<qb::SpriteRenderer>()->color.a; }
  float bar() { return inventory_->slider->value(); }

  qb::CameraShake* shake_ = nullptr;
  UI_Inventory* inventory_ = nullptr;
  qb::GameObject* pickup_ = nullptr;
  qb::GameObject* power_ = nullptr;
};

// One hit: the health before it, the damage, the health expected after it and whether it kills.
// The numbers have exact float values (100 - 99.5 = 0.5), so the test can compare with EXPECT_EQ.
struct HitCase {
  float health, hit, left;
  bool dies;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of HitCase.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.hit << " on " << c.health; }

class Hits : public Vitals, public ::testing::WithParamInterface<HitCase> {};

TEST_P(Hits, HealthAndDeath) {
  const HitCase& c = GetParam();
  // Health is written directly, which leaves the bar at 100. In the 30 - 80 case the bar reads 0
  // afterwards only because Damage updates it.
  vitals().heath = c.health;
  vitals().Damage(c.hit);
  EXPECT_EQ(vitals().heath, c.left);
  EXPECT_EQ(bar(), c.left) << "the health bar follows";
  EXPECT_EQ(object().activeSelf(), !c.dies);
  EXPECT_EQ(shake_->activeShakes(), c.dies ? 1 : 0);
  if (c.dies) {
    // Read with no step after Damage, so the burst must be spawned within the call. The sums are
    // the shortest and longest ends of the four runs: 32 to 46 pixels.
    EXPECT_GE(pixels(), 15 + 10 + 5 + 2);
    EXPECT_LE(pixels(), 19 + 14 + 9 + 4);
  } else {
    EXPECT_EQ(pixels(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Hits,
                         ::testing::Values(HitCase{100.0f, 100.0f, 0.0f, true},  // exactly 0 kills
                                           HitCase{100.0f, 99.5f, 0.5f, false},  // 0.5 left lives
                                           HitCase{30.0f, 80.0f, 0.0f, true},    // overkill stores 0
                                           HitCase{100.0f, 0.0f, 100.0f, false}),
                         qb::test::ReadableName());

// Damage can still be called on an inactive object, so death itself must guard against a repeat.
// The first hit takes 150 from 100 and stores 0, and the second must not push that below 0.
TEST_F(Vitals, TheFallenCharacterDiesOnlyOnce) {
  vitals().Damage(150.0f);
  const int burst = pixels();
  ASSERT_FALSE(object().activeSelf());
  vitals().Damage(10.0f);  // a late hit on the fallen character
  EXPECT_EQ(vitals().heath, 0.0f);
  EXPECT_EQ(pixels(), burst) << "no second burst";
  EXPECT_EQ(shake_->activeShakes(), 1) << "no second shake";
}

// Worked through: 100 - 30 = 70, then 70 + 50 = 120. The stored health and the bar part ways here,
// so the bar cannot be used to read health back.
TEST_F(Vitals, HealingHasNoUpperClamp) {
  vitals().Damage(30.0f);
  vitals().SetHeath(50.0f);
  EXPECT_EQ(vitals().heath, 120.0f);
  EXPECT_EQ(bar(), 100.0f) << "the bar stops at its own maximum";
}

// Calls burstCharacter without a world: the callback stands in for spawning and records each
// pixel's colour in order. The fixed seed makes the 200 trials repeat identically on each run.
TEST(DeathBurst, FourRunsInTheirColoursWithinTheirCounts) {
  qb::Random random(7);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<qb::Vec3> colours;
    const int total = burstCharacter(random, {1.0f, 2.0f}, [&](const qb::Vec2& p, float r, float g, float b) {
      EXPECT_EQ(p, qb::Vec2(1.0f, 2.0f));
      colours.emplace_back(r, g, b);
    });
    // The returned total must equal the number of callbacks, otherwise the counts below would
    // describe something other than what was reported.
    ASSERT_EQ(total, static_cast<int>(colours.size()));
    // Runs in order: grey (two runs, 25..33 together), skin 5..9, cyan 2..4.
    size_t i = 0;
    // Counts equal colours from position i and leaves i at the first different one, so successive
    // calls consume the list front to back.
    auto run = [&](qb::Vec3 colour) {
      size_t n = 0;
      while (i < colours.size() && colours[i] == colour) ++i, ++n;
      return n;
    };
    // The declarators are evaluated left to right, which the shared index i relies on. The two
    // grey runs have the same colour and cannot be told apart, so they are counted as one.
    const size_t grey = run({0.4f, 0.4f, 0.3f}), skin = run({0.94f, 0.67f, 0.47f}), cyan = run({0.0f, 1.0f, 1.0f});
    // Catches leftovers: a fifth run, or a colour out of order, would leave i short of the end.
    EXPECT_EQ(i, colours.size());
    EXPECT_GE(grey, 25u);
    EXPECT_LE(grey, 33u);
    EXPECT_GE(skin, 5u);
    EXPECT_LE(skin, 9u);
    EXPECT_GE(cyan, 2u);
    EXPECT_LE(cyan, 4u);
  }
}

TEST(DeathBurst, ARunDrawsAFreshEndBeforeEverySpawn) {
  // Drawn once, the ends 5..9 would average 7 pixels; drawn before every spawn the run stops at
  // the first draw the count has reached, which makes large runs rarer (6.51 on average).
  qb::Random random(11);
  auto none = [](const qb::Vec2&, float, float, float) {};
  int total = 0, most = 0, least = 100;
  const int runs = 4000;
  for (int i = 0; i < runs; ++i) {
    // A run of n stops when the fresh draw is at most n. With ends 5 to 9 the chances of stopping
    // at 5, 6, 7, 8 and 9 are 0.2, 0.32, 0.288, 0.1536 and 0.0384, which gives the mean of 6.51.
    const int n = burstRun(random, {0, 0}, qb::Color(1.0f), 5, 9, none);
    total += n;
    most = std::max(most, n);
    least = std::min(least, n);
  }
  // Even the rarest length, 9, is expected about 154 times in 4000 runs, so both extremes are sure
  // to turn up in practice.
  EXPECT_EQ(least, 5);
  EXPECT_EQ(most, 9);
  const double mean = static_cast<double>(total) / runs;
  // The window is several standard errors wide around 6.51 yet excludes 7, the mean of a single
  // draw.
  EXPECT_GT(mean, 6.4);
  EXPECT_LT(mean, 6.65);
  EXPECT_EQ(burstRun(random, {0, 0}, qb::Color(1.0f), 4, 4, none), 4) << "equal ends yield that number";
}

// ---- invulnerability ----

TEST_F(Vitals, MortalBlinksOnLayer14ForFiveSeconds) {
  // The layer and the flag are checked before any tick, so the routine has to run up to its first
  // wait as soon as it is started.
  vitals().startRoutine(vitals().Mortal());
  EXPECT_EQ(object().layer(), PlayerInterac::kInvulnerableLayer);
  EXPECT_TRUE(vitals().loop);
  std::vector<float> seen{alpha()};
  for (int i = 0; i < 24 * 2; ++i) {
    world().tick(PlayerInterac::kBlinkInterval);
    // Stores changes only, so the check does not depend on how many ticks each opacity value is
    // held.
    if (alpha() != seen.back()) seen.push_back(alpha());
  }
  // 1, then down in tenths to 0, then back up to 1.
  ASSERT_GE(seen.size(), 21u);
  // Index 0 is full opacity and index 10 is fully transparent. The tolerance absorbs the rounding
  // that builds up over repeated steps of a tenth.
  for (int k = 0; k <= 10; ++k) EXPECT_NEAR(seen[static_cast<size_t>(k)], 1.0f - 0.1f * k, 1e-4f) << k;
  for (int k = 1; k <= 10; ++k) EXPECT_NEAR(seen[static_cast<size_t>(10 + k)], 0.1f * k, 1e-4f) << k;

  // Subtracts the 48 ticks already run, so the total comes to 5.05 s, just past the end of the
  // routine.
  qb::test::runSeconds(world(), 5.0 - 2 * 24 * PlayerInterac::kBlinkInterval + 0.05, PlayerInterac::kBlinkInterval);
  EXPECT_EQ(object().layer(), PlayerInterac::kPlayerLayer);
  EXPECT_FALSE(vitals().loop);
  EXPECT_EQ(alpha(), 1.0f);
  world().tick(PlayerInterac::kBlinkInterval);
  EXPECT_EQ(alpha(), 1.0f) << "the routine ended without another step";
}

TEST_F(Vitals, DisableMortalMidRampLeavesExactlyFullOpacity) {
  object().getComponent<qb::SpriteRenderer>()->color = qb::Color(0.5f, 0.6f, 0.7f, 1.0f);
  vitals().startRoutine(vitals().Mortal());
  for (int i = 0; i < 5; ++i) world().tick(PlayerInterac::kBlinkInterval);
  // Confirms the ramp is well away from both ends. At full opacity already, the reset below would
  // prove nothing.
  ASSERT_GT(alpha(), 0.1f);
  ASSERT_LT(alpha(), 0.9f);
  vitals().DisableMortal();
  EXPECT_EQ(alpha(), 1.0f);
  EXPECT_EQ(object().getComponent<qb::SpriteRenderer>()->color, qb::Color(0.5f, 0.6f, 0.7f, 1.0f)) << "colour kept";
  EXPECT_EQ(object().layer(), PlayerInterac::kPlayerLayer);
  // The started routine may still be waiting when DisableMortal returns, and these ticks show that
  // it does not write an opacity afterwards.
  for (int i = 0; i < 10; ++i) world().tick(PlayerInterac::kBlinkInterval);
  EXPECT_EQ(alpha(), 1.0f);
}

TEST_F(Vitals, ASecondMortalEndsWithTheFirstDisableMortal) {
  vitals().startRoutine(vitals().Mortal());
  qb::test::runSeconds(world(), 2.0, PlayerInterac::kBlinkInterval);
  vitals().startRoutine(vitals().Mortal());
  // The first routine ends at 5 s and the second, started at 2 s, would last until 7 s by itself.
  // At 5.05 s the first one's end has already cleared the shared flag.
  qb::test::runSeconds(world(), 3.05, PlayerInterac::kBlinkInterval);
  EXPECT_FALSE(vitals().loop) << "both routines share loop";
  EXPECT_EQ(object().layer(), PlayerInterac::kPlayerLayer);
  EXPECT_EQ(alpha(), 1.0f);
  qb::test::runSeconds(world(), 0.5, PlayerInterac::kBlinkInterval);
  EXPECT_EQ(alpha(), 1.0f) << "neither routine blinks on";
}

struct LayerCase {
  const char* other;
  bool reachesNormal;
  bool reachesInvulnerable;
};
void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.other; }

class Layers : public PlayerFixture, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(Layers, WhatReachesTheCharacter) {
  const LayerCase& c = GetParam();
  const int other = qb::layers::byName(c.other);
  // Stops here on a name that gives no layer, before a negative index reaches the collision
  // matrix.
  ASSERT_GE(other, 0) << c.other;
  EXPECT_EQ(physics().layersCollide(PlayerInterac::kPlayerLayer, other), c.reachesNormal) << c.other;
  EXPECT_EQ(physics().layersCollide(PlayerInterac::kInvulnerableLayer, other), c.reachesInvulnerable) << c.other;
}

// The layer name doubles as the test name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Layers,
                         ::testing::Values(LayerCase{"Enemy", true, false}, LayerCase{"EnemyAttack", true, false},
                                           LayerCase{"Terrain", true, true}, LayerCase{"Platform", true, true},
                                           LayerCase{"Item", true, true}),
                         [](const auto& info) { return std::string(info.param.other); });

TEST_F(Vitals, AnEnemyAttackAreaDoesNotNoticeTheInvulnerableCharacter) {
  struct Notices : qb::Component {
    int stays = 0;
    void onTriggerStay(qb::Collider& o) override { stays += o.gameObject().compareTag("Player") ? 1 : 0; }
  };
  qb::GameObject& claw = world().createObject("Claw");
  claw.setLayer(qb::layers::byName("Enemy"));
  claw.transform().setPosition(object().transform().position());
  // Kinematic, so gravity does not pull the area off the character while the steps are counted.
  claw.addComponent<qb::Rigidbody>().setBodyType(qb::BodyType::Kinematic);
  auto& area = claw.addComponent<qb::CircleCollider>();
  area.setTrigger(true);
  area.setRadius(0.3f);
  auto& notices = claw.addComponent<Notices>();
  steps(3);
  // The control for the zero below: the overlap really is noticed while the character is on its
  // normal layer.
  EXPECT_GT(notices.stays, 0);
  vitals().startRoutine(vitals().Mortal());
  // Leaves two steps for the layer change to reach the physics before the counter is cleared.
  steps(2);
  notices.stays = 0;
  steps(10);
  EXPECT_EQ(notices.stays, 0);
  vitals().DisableMortal();
  steps(3);
  EXPECT_GT(notices.stays, 0);
}

// ---- reach ----

class Reach : public Vitals {
 protected:
  /// A static trigger tagged `tag` at a point (world units).
  qb::GameObject& thing(const std::string& tag, qb::Vec2 at, int layer) {
    qb::GameObject& g = world().createObject(tag);
    g.setTag(tag);
    g.setLayer(layer);
    g.transform().setPosition(qb::Vec3(at, 0.0f));
    auto& c = g.addComponent<qb::BoxCollider>();
    c.setSize({0.1f, 0.1f});
    // A trigger reports the overlap without pushing the character, even when placed right on top
    // of it.
    c.setTrigger(true);
    return g;
  }
  qb::GameObject& weapon(qb::Vec2 at) { return thing("Item", at, kItemLayer); }
  qb::Vec2 chest() { return qb::Vec2(object().transform().position()); }
};

TEST_F(Reach, AWeaponInReachShowsPickUpAndOnePressStartsPicking) {
  qb::GameObject& w = weapon(chest());
  steps(2);
  EXPECT_TRUE(vitals().isItem);
  EXPECT_TRUE(vitals().enableSellecting);
  EXPECT_TRUE(pickup_->activeSelf());
  EXPECT_FALSE(power_->activeSelf());
  EXPECT_EQ(inventory_->collider.get(), w.getComponent<qb::Collider>());

  vitals().EnableSellecting();
  EXPECT_TRUE(inventory_->isPicking);
  EXPECT_TRUE(vitals().lockClick);
  // Cleared by hand so that a second press would show. lockClick, set by the first press, is what
  // blocks it.
  inventory_->isPicking = false;
  vitals().EnableSellecting();
  EXPECT_FALSE(inventory_->isPicking) << "further presses do nothing while the weapon stays in reach";
}

TEST_F(Reach, LeavingTheWeaponResetsEverythingForTheNextOne) {
  qb::GameObject& w = weapon(chest());
  steps(2);
  vitals().EnableSellecting();
  // Destroying the weapon has to count as leaving, just as walking away does; otherwise lockClick
  // would stay set and block the next weapon.
  world().destroy(&w);
  steps(2);
  EXPECT_FALSE(vitals().isItem);
  EXPECT_FALSE(vitals().enableSellecting);
  EXPECT_FALSE(vitals().lockClick);
  EXPECT_FALSE(inventory_->isPicking);
  EXPECT_FALSE(pickup_->activeSelf());
  EXPECT_TRUE(power_->activeSelf());
  for (auto& s : inventory_->slot) EXPECT_EQ(s->color, qb::Color(0.8f, 0.7f, 0.6f, 0.5f));

  weapon(chest());
  steps(2);
  vitals().EnableSellecting();
  EXPECT_TRUE(inventory_->isPicking) << "the next weapon can be picked";
}

TEST_F(Reach, AWeaponLeavingTheBodyButStillInTheReachAreaStaysInReach) {
  // Starts over the body (both of the character's colliders overlap it), then slides to the edge
  // of the reach area only.
  qb::GameObject& w = weapon(chest());
  steps(2);
  vitals().EnableSellecting();
  // The box is 0.1 wide, so it now covers 0.17 to 0.27 from the chest. One collider losing contact
  // must not reset the state while the other still overlaps.
  w.transform().setPosition(qb::Vec3(chest() + qb::Vec2(0.22f, 0.0f), 0.0f));
  steps(3);
  EXPECT_TRUE(vitals().isItem);
  EXPECT_TRUE(vitals().lockClick) << "the press still counts for this weapon";
  w.transform().setPosition(qb::Vec3(chest() + qb::Vec2(1.0f, 0.0f), 0.0f));
  steps(3);
  EXPECT_FALSE(vitals().isItem);
  EXPECT_FALSE(vitals().lockClick);
}

TEST_F(Reach, ACharacterInReachShowsPickUpUntilItLeaves) {
  qb::GameObject& npc = thing("NPC", chest(), 0);
  steps(2);
  EXPECT_TRUE(vitals().isNPC);
  EXPECT_TRUE(pickup_->activeSelf());
  EXPECT_FALSE(power_->activeSelf());
  // Deactivating has to end the overlap too, although the object still exists and has not moved.
  npc.setActive(false);
  steps(2);
  EXPECT_FALSE(vitals().isNPC);
  EXPECT_FALSE(pickup_->activeSelf());
  EXPECT_TRUE(power_->activeSelf());
}

// The character in reach must not swallow the press: the weapon is handled as if it were alone.
TEST_F(Reach, WithACharacterAndAWeaponInReachOnePressStillStartsPicking) {
  thing("NPC", chest(), 0);
  weapon(chest());
  steps(2);
  vitals().EnableSellecting();
  EXPECT_TRUE(inventory_->isPicking);
  EXPECT_TRUE(vitals().lockClick);
}

}  // namespace
}  // namespace game::test
