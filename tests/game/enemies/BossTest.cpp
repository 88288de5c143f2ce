// The boss from its template against the character on a floor: the level-up and the death when
// one blow takes both, a level-up during a locked attack, the dead boss taking more hits, the R
// key, standing idle while the character is down, a double strike's second blow missing a
// character who left, the slam's charge blows and shock ring, and the roar's and the fall's
// sounds.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/render/WorldText.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "game/GameRegistration.h"
#include "game/enemies/boss.h"
#include "game/hud/MessBox.h"
#include "game/player/PlayerAttack.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SoundIds.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::test {
namespace {

class BossTest : public EnemyFixture {
 protected:
  /// The boss's origin sits this far above its boots at scale 2, world units.
  static constexpr float kBossFeet = 1.65f;

  /// Floor, the character standing at `playerX`, the boss with its boots on the floor at
  /// `bossX`, its health bar, and a message box.
  void arena(float playerX, float bossX) {
    floor();
    character({playerX, 0.0f});
    vitals().heath = vitals().maxHeath = 1e6f;  // the tests count the boss's blows, not the character's end
    qb::GameObject& canvas = world().createObject("Canvas");
    canvas.addComponent<qb::UiCanvas>();
    bar_ = &world().createObject("BossBar", &canvas).addComponent<qb::UiSlider>();
    bar_->setMaxValue(1000.0f);
    bar_->setValue(1000.0f);
    qb::GameObject& box = world().createObject("MessBox", &canvas);
    message_ = &world().createObject("Text", &box).addComponent<qb::UiText>();
    box.addComponent<MessBox>().text = qb::Handle<qb::UiText>(message_);
    settle();
    boss_ = world().instantiate(*qb::Template::get("templates/boss.json"), qb::Vec3(bossX, kBossFeet, 0.0f));
    ASSERT_NE(boss_, nullptr);
    b().slider = qb::Handle<qb::UiSlider>(bar_);
    steps();  // its first frame: the dash decision has begun
  }
  boss& b() { return *boss_->getComponent<boss>(); }
  qb::Animator& anim() { return *boss_->getComponent<qb::Animator>(); }
  qb::Rigidbody& bossBody() { return *boss_->getComponent<qb::Rigidbody>(); }
  float bossX() const { return boss_->transform().position().x; }
  /// The dash decision never fires: the test drives the boss's state itself.
  void noDashes() { b().stopAllRoutines(); }
  /// Starts attack `state` at the next step the boss is free (without dash decisions), with the
  /// character first put `ahead` units to the boss's right when given.
  void begin(int state, float ahead = NAN) {
    noDashes();
    ASSERT_TRUE(stepUntil([&] { return !b().lockstate; }, 300)) << "the boss never came free";
    if (!std::isnan(ahead)) holdPlayerAt(bossX() + ahead);
    b().State = state;
    steps();
    ASSERT_TRUE(b().lockstate) << "attack " << state << " did not start";
  }
  /// Holds the character at `x` (feet on the floor), still.
  void holdPlayerAt(float x) {
    object().transform().setPosition(qb::Vec3(x, kFeet, 0.0f));
    body().setVelocity(qb::Vec2(0.0f));
  }
  /// Damage the character has taken so far.
  float taken() const { return 1e6f - player_->getComponent<PlayerInterac>()->heath; }

  qb::GameObject* boss_ = nullptr;
  qb::UiSlider* bar_ = nullptr;
  qb::UiText* message_ = nullptr;
};

TEST_F(BossTest, OneBlowThroughSixHundredToZeroRunsTheLevelUpAndTheDeathAndTheDeathWins) {
  arena(-3.0f, 3.0f);
  const size_t before = numbers();
  b().Damage(1200.0f);
  EXPECT_EQ(b().State, boss::kLevelUpPending);
  EXPECT_TRUE(b().trigger1);
  EXPECT_TRUE(b().lockAll);
  EXPECT_FLOAT_EQ(bar_->value(), 0.0f) << "the bar shows the health (clamped at its bottom)";
  EXPECT_EQ(numbers(), before + 1);
  const qb::Vec3 at = boss_->transform().position();
  seconds(2.0);
  // The physics step stops at lockAll: no roar, no 3 s pause, no walking, frozen in place. (An
  // attack's pending unlockState may set the animation's integer back to 1; the death clip
  // holds all the same.)
  EXPECT_TRUE(anim().isInState("Death"));
  EXPECT_FALSE(b().isInvoking("unlockState")) << "the 666 handling ran on a dead boss";
  EXPECT_NEAR(boss_->transform().position().x, at.x, 1e-4f);
  EXPECT_LT(boss_->transform().position().y, at.y + 0.9f) << "only the growth lifts it, out of the floor";
  EXPECT_GT(boss_->transform().position().y, at.y - 1e-3f);
  // The growth routine still ran to its end (it is not the physics step's).
  EXPECT_FLOAT_EQ(boss_->transform().localScale().x, 3.0f);
  EXPECT_EQ(message_->text, "");
  seconds(4.1);
  EXPECT_EQ(message_->text, boss::kMessage1);
  seconds(3.0);
  EXPECT_EQ(message_->text, boss::kMessage2);
}

TEST_F(BossTest, TheLevelUpGrowsFromTwoToThreeAndPausesWithTheRoarWhenUnlocked) {
  arena(-3.0f, 3.0f);
  steps(2);
  noDashes();
  ASSERT_TRUE(stepUntil([&] { return !b().lockstate; }, 150));
  b().Damage(450.0f);
  EXPECT_FLOAT_EQ(boss_->transform().localScale().x, 2.0f);
  steps();
  EXPECT_TRUE(b().lockstate) << "an unlocked boss pauses 3 s for the level-up";
  const double paused = world().now();
  ASSERT_TRUE(stepUntil([&] { return anim().isInState("LevelUp"); }, 3)) << "no roar";
  // Growth: 2.0, 2.1 ... 2.9 a tenth at a time, 0.1 s apart, then 3 (the eleventh addition
  // passes 3 and lands on 3 in the same pass).
  float last = 2.0f;
  int sizes = 1;
  for (int i = 0; i < 75; ++i) {
    steps();
    const float s = boss_->transform().localScale().x;
    if (s != last) {
      EXPECT_NEAR(s - last, s == 3.0f ? 0.1f : 0.1f, 1e-4f);
      EXPECT_FLOAT_EQ(boss_->transform().localScale().y, s);
      ++sizes;
      last = s;
    }
  }
  EXPECT_FLOAT_EQ(last, 3.0f);
  EXPECT_EQ(sizes, 11);
  EXPECT_EQ(b().maxRangeMeleATK, 3);
  ASSERT_TRUE(stepUntil([&] { return !b().lockstate; }, 150));
  EXPECT_NEAR(world().now() - paused, 3.0, 0.05);
}

TEST_F(BossTest, AHitBelowSixHundredDuringALockedAttackGrowsWithoutTheRoarOrThePause) {
  arena(1.3f, 0.0f);
  begin(boss::kDoubleStrike, 1.3f);
  b().Damage(450.0f);
  EXPECT_EQ(b().State, boss::kLevelUpPending);
  // The character stays in reach: only the double strike's own unlockState ends the 666.
  bool roared = false;
  for (int i = 0; i < 90; ++i) {
    steps();
    roared = roared || anim().isInState("LevelUp");
  }
  EXPECT_FALSE(roared) << "the roar ran although the boss was locked";
  EXPECT_NE(b().State, boss::kLevelUpPending) << "unlockState should have come before the 666 handling";
  EXPECT_FLOAT_EQ(boss_->transform().localScale().x, 3.0f) << "it grows all the same";
  // Harder blows: the next strike in reach deals 20 a blow.
  begin(boss::kDoubleStrike, 1.3f);
  const float before = taken();
  ASSERT_TRUE(stepUntil([&] { return taken() > before; }, 30));
  EXPECT_FLOAT_EQ(taken() - before, 20.0f);
}

TEST_F(BossTest, HitsOnTheDeadBossScheduleTheMessagesAgainAndEachShowsItsNumber) {
  arena(-3.0f, 3.0f);
  b().Damage(1000.0f);
  const size_t afterDeath = numbers();
  seconds(1.0);
  b().Damage(5.0f);  // a second "death" 1 s later
  b().Damage(5.0f);  // and a third in the same step
  EXPECT_EQ(numbers(), afterDeath + 2) << "every hit on the dead boss shows its number";
  seconds(5.1);  // 6.1 s after the death: the first ending shows its message
  EXPECT_EQ(message_->text, boss::kMessage1);
  message_->setText("");
  seconds(1.0);  // 6 s after the later hits: their endings show it again
  EXPECT_EQ(message_->text, boss::kMessage1);
  seconds(2.0);
  EXPECT_EQ(message_->text, boss::kMessage2);
  EXPECT_FLOAT_EQ(b().currentHeath(), -10.0f);
  EXPECT_FALSE(b().leaving()) << "the hub comes 14 s after the first death, not before";
}

TEST_F(BossTest, RoarsOnceWhenItPausesToLevelUpAndItsFallStingsOnceWhateverHitsFollow) {
  registerGameComponents(qb::ComponentRegistry::global());
  struct Case {
    const char* name;
    bool lockedAttack;  // the level-up comes during an attack: no pause, no roar
    float blow;         // 450 levels up, 1200 levels up and kills in one
    int roars;
    int stings;
  };
  const Case cases[] = {{"level-up while free", false, 450.0f, 1, 0},
                        {"level-up during an attack", true, 450.0f, 0, 0},
                        {"one blow through both: the death wins", false, 1200.0f, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().clear();
    AudioManager* table =
        world().instantiate("templates/audio_manager.json", qb::Vec3(0.0f))->getComponent<AudioManager>();
    arena(c.lockedAttack ? 1.3f : -3.0f, c.lockedAttack ? 0.0f : 3.0f);
    if (c.lockedAttack) {
      begin(boss::kDoubleStrike, 1.3f);
    } else {
      noDashes();
      ASSERT_TRUE(stepUntil([&] { return !b().lockstate; }, 150));
    }
    b().Damage(c.blow);
    steps(200);
    b().Damage(5.0f);  // hits on a dead boss are no second fall
    b().Damage(5.0f);
    steps(10);
    EXPECT_EQ(table->playCount(sound::BossRoar), c.roars);
    EXPECT_EQ(table->playCount(sound::StingBossDeath), c.stings);
  }
}

TEST_F(BossTest, HoldingRKillsInTwoStepsAndKeepsHitting) {
  arena(-3.0f, 3.0f);
  const size_t before = numbers();
  input().pressKey("R");
  steps();
  EXPECT_FLOAT_EQ(b().currentHeath(), 1.0f);
  EXPECT_FALSE(b().lockAll);
  steps();
  EXPECT_FLOAT_EQ(b().currentHeath(), -998.0f);
  EXPECT_TRUE(b().lockAll);
  steps(3);
  EXPECT_FLOAT_EQ(b().currentHeath(), -3995.0f);
  EXPECT_EQ(numbers(), before + 5);
  input().releaseKey("R");
  steps(2);
  EXPECT_FLOAT_EQ(b().currentHeath(), -3995.0f);
}

TEST_F(BossTest, StandsIdleWhileTheCharacterIsDownAndResumesWhenItIsBack) {
  arena(-4.0f, 3.0f);
  steps(2);
  ASSERT_TRUE(stepUntil([&] { return !b().lockstate; }, 150)) << "its opening attack never ended";
  object().setActive(false);
  const float x0 = bossX();
  for (int i = 0; i < 200; ++i) {  // 4 s: the dash decision sets attacks meanwhile
    steps();
    ASSERT_FALSE(b().lockstate) << "an attack started at step " << i;
    ASSERT_EQ(anim().getInteger("state"), boss::kIdle) << "at step " << i;
  }
  EXPECT_TRUE(anim().isInState("Idle"));
  EXPECT_NEAR(bossX(), x0, 0.01f) << "an idle boss neither walks nor dashes";
  object().setActive(true);
  ASSERT_TRUE(stepUntil([&] { return b().lockstate || std::abs(bossX() - x0) > 0.1f; }, 200))
      << "the boss never resumed";
}

TEST_F(BossTest, LeavingTheReachDuringADoubleStrikeCancelsTheLaterBlow) {
  arena(1.3f, 0.0f);
  begin(boss::kDoubleStrike, 1.3f);
  const float before = taken();
  const double began = world().now();
  ASSERT_TRUE(stepUntil([&] { return taken() > before; }, 20));
  EXPECT_NEAR(world().now() - began, 0.2, 0.03);
  EXPECT_FLOAT_EQ(taken() - before, 10.0f);
  // Out of the reach at once, and kept there.
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
  holdPlayerAt(-6.0f);
  steps(2);
  EXPECT_FALSE(b().target) << "the exit clears the target";
  EXPECT_EQ(b().State, boss::kWalk);
  EXPECT_TRUE(b().lockstate) << "the lock stays until its unlockState";
  while (world().now() - began < 1.0) steps();
  EXPECT_FLOAT_EQ(taken() - before, 10.0f) << "the second blow found a target";
  while (world().now() - began < 1.66) steps();
  EXPECT_TRUE(b().lockstate);
  steps(3);
  EXPECT_FALSE(b().lockstate);
}

TEST_F(BossTest, TheSlamStrikesFifteenTimesInTheChargeAndTheImpactSparesTheNearest) {
  arena(1.6f, 0.0f);
  noDashes();
  b().Damage(401.0f);  // levelled up: the slam exists only now
  seconds(3.1);        // grown, the pause over
  // Keep the character right in front of the charging boss through the whole slam.
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
  holdPlayerAt(bossX() + 1.8f);
  begin(boss::kSlam);
  // Waits end on frame boundaries, so the charge's last passes can fall just after the 2.5 s
  // lock; hold the lock so that every pass finds the slam and the count is the charge's own.
  b().cancelInvoke("unlockState");
  b().invoke("unlockState", 4.0f);
  const float before = taken();
  int blows = 0;
  float seen = taken();
  for (int i = 0; i < 150; ++i) {
    holdPlayerAt(bossX() + 1.8f);
    steps();
    if (taken() > seen) {
      ++blows;
      EXPECT_FLOAT_EQ(taken() - seen, 20.0f);
      seen = taken();
    }
  }
  EXPECT_EQ(blows, 15);
  EXPECT_FLOAT_EQ(taken() - before, 300.0f) << "no impact damage at 1.8 from the boss";
}

TEST_F(BossTest, BlowsLandOnlyWithinTheBossesOwnHeightNeverThroughALedge) {
  struct Case {
    const char* what;
    float bossUp, playerUp;  // boots and feet above the floor, on a thin ledge where above 0
    bool blows;
  };
  const Case cases[] = {
      {"both on the floor", 0.0f, 0.0f, true},
      {"the boss on a ledge, the character under it", 0.8f, 0.0f, false},
      {"the character on a ledge over the boss's helm", 0.0f, 2.4f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.reset();
    EnemyFixture::SetUp();
    arena(0.7f, 0.0f);
    noDashes();
    if (c.bossUp > 0.0f) block("BossLedge", {0.0f, c.bossUp - 0.1f}, {2.0f, 0.2f});
    if (c.playerUp > 0.0f) block("PlayerLedge", {0.7f, c.playerUp - 0.1f}, {1.0f, 0.2f});
    boss_->transform().setPosition(qb::Vec3(0.0f, kBossFeet + c.bossUp, 0.0f));
    bossBody().setConstraints(qb::RigidbodyConstraints::FreezeAll);  // it stays on its ledge
    body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
    object().transform().setPosition(qb::Vec3(0.7f, kFeet + c.playerUp, 0.0f));
    object().transform().setEulerAngles(qb::Vec3(0.0f, 180.0f, 0.0f));  // facing the boss
    steps(2);
    if (c.playerUp == 0.0f) {
      ASSERT_TRUE(b().target) << "the character is not in the boss's reach";
    }
    // The boss chooses for itself for a while, then is made to strike twice.
    seconds(3.0);
    if (!b().lockstate) {
      b().State = boss::kDoubleStrike;
      seconds(1.0);
    }
    EXPECT_EQ(taken() > 0.0f, c.blows) << taken() << " taken";
    // The character's attack circle never meets the boss through the ledge either.
    auto* pivot = object().transform().find("WeaponPivot")->gameObject().getComponent<PlayerAttack>();
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(pivot->enemyInCircle, c.blows) << "whether the character can strike the boss from there";
  }
}

struct RingCase {
  float distance;
  float damage;
};

class BossRing : public BossTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(BossRing, TheShockRingHitsOnlyBetween357And557) {
  arena(-8.0f, 0.0f);
  noDashes();
  b().Damage(401.0f);
  seconds(3.1);
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
  const float x = bossX() + GetParam().distance;
  holdPlayerAt(x);
  begin(boss::kSlam);
  const float before = taken();
  // Right after the impact (0.8 s), before the charge (1.0 s) can bring the boss along.
  for (int i = 0; i < 44; ++i) {
    holdPlayerAt(x);
    b().target.reset();  // only the ring counts here, not a blow of the charge
    steps();
  }
  EXPECT_FLOAT_EQ(taken() - before, GetParam().damage);
}

INSTANTIATE_TEST_SUITE_P(Distances, BossRing,
                         ::testing::Values(RingCase{3.4f, 0.0f}, RingCase{3.62f, 20.0f}, RingCase{-4.5f, 20.0f},
                                           RingCase{5.52f, 20.0f}, RingCase{5.62f, 0.0f}, RingCase{-7.0f, 0.0f}));

}  // namespace
}  // namespace game::test
