// The HUD widgets: damage numbers (placement, the push away from the player, the text, the
// lifetime), the message box (text, slide, a second message and the first one's hide) and the
// health bar.
#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/WorldText.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "game/hud/HeathBar.h"
#include "game/hud/MessBox.h"
#include "game/hud/NumDame.h"
#include "tests/game/effects/GameScene.h"

namespace game {
namespace {

// Drives the damage numbers, the message box and the health bar through simulated time and
// compares what they show, and where, with fixed expectations. The number tests spawn through
// NumDame::SetNum, step the physics and read back position, velocity and colour, with velocity
// limits worked out from force, step length and body mass. The HUD tests build a small canvas from
// JSON; the message tests then run the world to chosen moments after ShowTextBox and look on both
// sides of each expected change. Handles hold the numbers that may remove themselves while a test
// still watches them.
constexpr float kFrame = 1.0f / 60.0f;

class NumDameTest : public test::GameScene {
 protected:
  /// Sideways velocity of each number one physics step after it appeared.
  std::vector<float> sideways(int n, qb::Vec2 at) {
    // All the numbers are spawned before the one step, so each velocity is the result of exactly
    // one step of pushing.
    std::vector<qb::Handle<NumDame>> nums;
    for (int i = 0; i < n; ++i) nums.emplace_back(NumDame::SetNum(at, 5.0f));
    step();
    std::vector<float> out;
    for (auto& h : nums) out.push_back(h->rb->velocity().x);
    return out;
  }
};

TEST_F(NumDameTest, ShowsTheAmountInShortGeneralNotation) {
  struct Case {
    float amount;
    const char* shown;
  };
  // The cases pin seven significant digits: 7.123456789 is rounded to 7.123457, and 1234567 stays
  // free of an exponent, which six digits would bring in. Negative zero must lose its sign.
  const Case cases[] = {{12.0f, "12"},
                        {12.5f, "12.5"},
                        {0.0f, "0"},
                        {-0.0f, "0"},
                        {100.0f, "100"},
                        {0.25f, "0.25"},
                        {7.123456789f, "7.123457"},
                        {1234567.0f, "1234567"},
                        {999.9f, "999.9"}};
  for (const Case& c : cases) {
    NumDame* n = NumDame::SetNum(qb::Vec2(0.0f), c.amount);
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(NumDame::myText);
    // myText is shared by all numbers, so it has to be read before the next SetNum call replaces
    // it.
    EXPECT_EQ(NumDame::myText->gameObject().getComponent<NumDame>(), n) << "the newest number's text";
    EXPECT_EQ(NumDame::myText->text, c.shown) << c.amount;
  }
}

TEST_F(NumDameTest, AppearsJustAboveTheHitWithinHalfAUnitSideways) {
  const qb::Vec2 at(3.0f, -1.0f);
  // Started inside out, so the first sample replaces both ends.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 100; ++i) {
    const qb::Vec3 p = NumDame::SetNum(at, 1.0f)->transform().position();
    EXPECT_FLOAT_EQ(p.y, at.y + 0.5f);
    EXPECT_EQ(p.z, 0.0f);
    lo = std::min(lo, p.x - at.x);
    hi = std::max(hi, p.x - at.x);
  }
  EXPECT_GE(lo, -0.5f);
  EXPECT_LE(hi, 0.5f);
  // The two limits above would also accept numbers that never move sideways; these two demand a
  // real spread. With an even draw, the chance that 100 samples all miss the lowest fifth is 0.8
  // to the power 100, about 2 in 10 billion.
  EXPECT_LT(lo, -0.3f);
  EXPECT_GT(hi, 0.3f);
}

TEST_F(NumDameTest, PushedUpAndAwayFromThePlayer) {
  // Force x step / mass with the shipped template's body: away from the player the sideways
  // push is at least 100 - 30 = 70 force units.
  const float mass = NumDame::SetNum(qb::Vec2(0.0f, 100.0f), 1.0f)->rb->mass();
  // With a step of 0.02 s this comes to 1.4 / mass, the slowest sideways speed allowed after one
  // step.
  const float away = 70.0f * 0.02f / mass;
  placePlayer(qb::Vec3(40.0f, 0.0f, 0.0f));
  for (float vx : sideways(100, qb::Vec2(0.0f))) EXPECT_LT(vx, -away) << "player on the right: pushed left";
  Player::Instance->transform().setPosition(qb::Vec3(-40.0f, 0.0f, 0.0f));
  for (float vx : sideways(100, qb::Vec2(0.0f))) EXPECT_GT(vx, away) << "player on the left: pushed right";
  // Up, never down (the first step's gravity aside).
  std::vector<qb::Handle<NumDame>> nums;
  for (int i = 0; i < 50; ++i) nums.emplace_back(NumDame::SetNum(qb::Vec2(0.0f), 1.0f));
  step();
  float top = 0.0f;
  for (auto& n : nums) {
    // The small allowance is for gravity: a pull of 9.81 over 0.02 s takes off about 0.196.
    EXPECT_GE(n->rb->velocity().y, -0.2f);
    top = std::max(top, n->rb->velocity().y);
  }
  // The check in the loop would pass with no upward push at all, so at least one of the 50 must
  // have got more than 100 force units.
  EXPECT_GT(top, 100.0f * 0.02f / mass);
}

TEST_F(NumDameTest, NumberLevelWithThePlayerGetsOnlyTheSmallSidewaysPush) {
  const qb::Vec2 at(1.0f, 1.0f);
  // A copy of the generator, so drawing from it tells the sideways offset SetNum is about to use
  // without advancing the world's own sequence. This holds only while that offset is the first
  // draw SetNum makes.
  qb::Random ahead = world().cosmeticRandom();
  const float dx = ahead.range(-0.5f, 0.5f);
  placePlayer(qb::Vec3(at.x + dx, 0.0f, 0.0f));
  NumDame* n = NumDame::SetNum(at, 3.0f);
  // Exact equality is needed: the slightest difference puts the player on one side and brings in
  // the large push. It also shows that the predicted draw was the right one.
  ASSERT_EQ(n->transform().position().x, Player::Instance->transform().position().x);
  step();
  EXPECT_LE(std::fabs(n->rb->velocity().x), 30.0f * 0.02f / n->rb->mass());
}

TEST_F(NumDameTest, TwoHitsInOnePlaceGiveTwoDifferentNumbers) {
  placePlayer(qb::Vec3(10.0f, 0.0f, 0.0f));
  NumDame* a = NumDame::SetNum(qb::Vec2(0.0f), 4.0f);
  NumDame* b = NumDame::SetNum(qb::Vec2(0.0f), 4.0f);
  EXPECT_NE(a->transform().position().x, b->transform().position().x);
  step();
  EXPECT_NE(a->rb->velocity(), b->rb->velocity());
}

TEST_F(NumDameTest, EachNumberRemovesItselfBetweenOneAndThreeSeconds) {
  // A handle tests false once its object is removed, which is how alive() counts the survivors.
  std::vector<qb::Handle<qb::GameObject>> nums;
  for (int i = 0; i < 30; ++i) nums.emplace_back(&NumDame::SetNum(qb::Vec2(0.0f), 1.0f)->gameObject());
  auto alive = [&] {
    int n = 0;
    for (auto& h : nums) n += h ? 1 : 0;
    return n;
  };
  // The checks fall at 0.95, 1.95 and 3.05 seconds in all: before the shortest life, in the middle
  // of the range, and past the longest.
  qb::test::runSeconds(world(), 0.95);
  EXPECT_EQ(alive(), 30);
  qb::test::runSeconds(world(), 1.0);
  EXPECT_GT(alive(), 0);
  EXPECT_LT(alive(), 30);
  qb::test::runSeconds(world(), 1.1);
  EXPECT_EQ(alive(), 0);
}

TEST_F(NumDameTest, FloatsUpOverAFloorAndFadesBeforeItGoes) {
  // A floor just under the hit: the number rises through its whole life, never lands on it, and
  // is faint by the end, fully readable at the start.
  qb::GameObject& floor = world().createObject("Floor");
  floor.setLayer(1);
  // The box is 0.4 high and centred at -0.2, so its top lies at 0, level with the hit, while the
  // numbers start 0.5 above it.
  floor.transform().setPosition(qb::Vec3(0.0f, -0.2f, 0.0f));
  floor.addComponent<qb::BoxCollider>().setSize(qb::Vec2(20.0f, 0.4f));
  placePlayer(qb::Vec3(0.0f, 0.0f, 0.0f));  // level with it: the small sideways push only
  std::vector<qb::Handle<NumDame>> nums;
  for (int i = 0; i < 20; ++i) nums.emplace_back(NumDame::SetNum(qb::Vec2(0.0f, 0.0f), 3.0f));
  step();
  for (auto& n : nums) EXPECT_EQ(n->gameObject().getComponent<qb::WorldText>()->color.a, 1.0f);
  std::vector<float> startY;
  for (auto& n : nums) startY.push_back(n->transform().position().y);
  qb::test::runSeconds(world(), 0.95);
  for (size_t i = 0; i < nums.size(); ++i) {
    ASSERT_TRUE(nums[i]);
    EXPECT_GT(nums[i]->transform().position().y, startY[i] + 0.1f) << "risen, not fallen to the floor";
    const float a = nums[i]->gameObject().getComponent<qb::WorldText>()->color.a;
    const float k = nums[i]->age() / nums[i]->life();
    // Three quarters through its life a number may have an alpha of at most 2 x 0.25 + 0.05 =
    // 0.55; before the half-way point the limit is 1.
    EXPECT_LE(a, k < 0.5f ? 1.0f : 2.0f * (1.0f - k) + 0.05f) << "fading over the second half of its life";
  }
  // Just before it goes, a number is nearly gone.
  while (nums[0] && nums[0]->age() < nums[0]->life() - 0.05f) step();
  // The loop also ends if the number has already gone, so the handle is checked before it is used.
  ASSERT_TRUE(nums[0]);
  EXPECT_LT(nums[0]->gameObject().getComponent<qb::WorldText>()->color.a, 0.1f);
}

// The message box comes from its template file, while the bar is written out here with its slider
// on the same object, found by the name "Boss".
const char* const kHud = R"({
  "name": "HUD", "components": [{"type": "UiCanvas", "referenceSize": [320, 180]}],
  "children": [
    {"template": "templates/message_box.json"},
    {"name": "Boss", "components": [{"type": "UiSlider", "anchor": "bottom", "size": [100, 6], "interactable": false},
                                    {"type": "HeathBar", "slider": "Boss"}]}
  ]})";

class HudTest : public test::GameScene {
 protected:
  void SetUp() override {
    GameScene::SetUp();
    world().createFromNode(qb::Json::parse(kHud), "hud test");
    box_ = MessBox::Instance.get();
    ASSERT_NE(box_, nullptr);
    world().tick(kFrame);
  }
  // Zero means the box is in its place; hiddenOffset is where it is parked.
  qb::Vec2 offset() const {
    const qb::Vec3 p = box_->transform().localPosition();
    return qb::Vec2(p.x, p.y);
  }
  // The flag changes as soon as a message is shown or hidden, while the offset follows over the
  // slide, so the tests look at both.
  bool showing() const { return box_->me->getBool("show"); }
  // May overshoot by up to one frame, about 0.017 s, so the checks around a hide keep 0.05 s away
  // from it.
  void runUntil(double t) {
    while (world().now() < t) world().tick(kFrame);
  }
  MessBox* box_ = nullptr;
};

TEST_F(HudTest, MessageSlidesInShowsItsTimeAndSlidesOut) {
  ASSERT_TRUE(box_->me);
  ASSERT_TRUE(box_->text);
  EXPECT_EQ(offset(), box_->hiddenOffset) << "parked out of view";
  EXPECT_LT(box_->hiddenOffset.x, 0.0f) << "parked off the left edge";
  EXPECT_EQ(box_->hiddenOffset.y, 0.0f) << "it slides along its own row, never over the top bar";
  const double t0 = world().now();
  box_->ShowTextBox("Congratulation !!", 2.0f);
  EXPECT_EQ(box_->text->text, "Congratulation !!");
  EXPECT_TRUE(showing());
  // Five frames are about 0.08 s, which catches the box part of the way.
  qb::test::runFrames(world(), 5);
  EXPECT_LT(offset().x, 0.0f);
  EXPECT_GT(offset().x, box_->hiddenOffset.x) << "on its way in";
  runUntil(t0 + 0.4);
  EXPECT_EQ(offset(), qb::Vec2(0.0f)) << "in place";
  runUntil(t0 + 1.95);
  EXPECT_TRUE(showing());
  EXPECT_EQ(offset(), qb::Vec2(0.0f));
  runUntil(t0 + 2.05);
  EXPECT_FALSE(showing());
  runUntil(t0 + 2.5);
  EXPECT_EQ(offset(), box_->hiddenOffset) << "back out of view";
}

TEST_F(HudTest, SecondMessageReplacesTheTextAndTheFirstHideStillFires) {
  const double t0 = world().now();
  box_->ShowTextBox("first", 3.0f);
  runUntil(t0 + 1.0);
  box_->ShowTextBox("second", 3.0f);
  EXPECT_EQ(box_->text->text, "second") << "at once";
  runUntil(t0 + 2.95);
  EXPECT_TRUE(showing());
  runUntil(t0 + 3.05);
  EXPECT_FALSE(showing()) << "the first call's hide closes the box early";
  EXPECT_EQ(box_->text->text, "second");
  runUntil(t0 + 3.6);
  EXPECT_EQ(offset(), box_->hiddenOffset);
  // Past the second call's own hide at 4 seconds, which finds the box already closed and must
  // leave it so.
  runUntil(t0 + 4.1);
  EXPECT_FALSE(showing());
  // Shown again later: it slides in as before.
  box_->ShowTextBox("third", 1.0f);
  runUntil(world().now() + 0.4);
  EXPECT_EQ(offset(), qb::Vec2(0.0f));
}

TEST_F(HudTest, MessageShownWhileSlidingOutComesBack) {
  const double t0 = world().now();
  box_->ShowTextBox("a", 0.5f);
  runUntil(t0 + 0.6);  // hiding has begun
  EXPECT_FALSE(showing());
  box_->ShowTextBox("b", 2.0f);
  // The second message was shown at 0.6 for 2 seconds, so at 1.2 its hide is still far off.
  runUntil(t0 + 1.2);
  EXPECT_EQ(offset(), qb::Vec2(0.0f));
  EXPECT_EQ(box_->text->text, "b");
}

TEST_F(HudTest, LongestMessageFitsInsideTheBoxOnTheNarrowestScreen) {
  auto* panel = box_->gameObject().getComponent<qb::UiPanel>();
  ASSERT_NE(panel, nullptr);
  box_->ShowTextBox("thank :) the video ad will start before the reward ", 3.0f);
  const qb::Vec2 text = box_->text->naturalSize(host().ui().backend());
  // A text measured as empty would pass the next check, so a plausible width is required first.
  EXPECT_GT(text.x, 100.0f);
  EXPECT_LE(text.x + 2 * 8, panel->size.x) << "inside the panel's 8 px border";
  EXPECT_LE(panel->size.x, 320.0f - 2 * 4) << "inside a 320-wide layout's margins";
}

TEST_F(HudTest, HealthBarTakesItsMaximumAndValue) {
  auto* bar = world().find("HUD/Boss")->getComponent<HeathBar>();
  // Kept apart from the bar's handle, so the slider can still be read after that handle is reset.
  auto* slider = bar->slider.get();
  ASSERT_NE(slider, nullptr);
  struct Step {
    bool max;
    int health;
    float wantMax, wantValue;
  };
  // The steps build on one another: setMaxHealth sets both the maximum and the value, as 80 gives
  // 80 of 80, while setHeath moves the value only and leaves the maximum from before.
  const Step steps[] = {
      {true, 1000, 1000, 1000}, {false, 640, 1000, 640}, {false, 0, 1000, 0}, {true, 80, 80, 80}, {false, 25, 80, 25}};
  for (const Step& s : steps) {
    if (s.max) bar->setMaxHealth(s.health);
    else bar->setHeath(s.health);
    EXPECT_EQ(slider->maxValue(), s.wantMax);
    EXPECT_EQ(slider->value(), s.wantValue);
  }
  // Without a slider the calls do nothing.
  bar->slider.reset();
  bar->setMaxHealth(5);
  bar->setHeath(2);
  // 25 is what the last step left, so neither call reached the slider.
  EXPECT_EQ(slider->value(), 25.0f);
}

}  // namespace
}  // namespace game
