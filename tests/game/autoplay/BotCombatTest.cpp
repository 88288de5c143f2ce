// The bot's reading of a fight: a witch's fireball flying at the character is rolled over,
// toward it, after a reaction delay and before it lands, though not every time (the bot's own
// mistakes, seeded); one flying away is left alone. Played on the boss hall's long floor with the
// boss sent away, so nothing but the fireball moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Handle.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody.h"
#include "game/autoplay/BotCombat.h"
#include "game/enemies/boss.h"
#include "tests/game/TrainingRoomPlay.h"

namespace game::test {
namespace {

class BotCombatHall : public ::testing::Test, protected TrainingRoomPlay {
 protected:
  void SetUp() override {
    openRoom(1280, 720, 5, MyPlayerData{}, "bot-combat");
    if (HasFatalFailure()) return;
    world().loadSceneNow(6);
    player_ = world().find("Player");
    ASSERT_NE(player_, nullptr);
    auto* b = world().findObjectOfType<boss>();
    ASSERT_NE(b, nullptr);
    b->gameObject().setActive(false);
    // The middle of the hall: 4 units either side are open air (the walls stop fireballs).
    const qb::Vec3 p = player_->transform().position();
    player_->transform().setPosition(qb::Vec3(12.0f, p.y, p.z));
    play(1.0);  // down on the floor
  }
  void TearDown() override { closeRoom(); }

  struct Flight {
    bool rolled = false;
    float stickX = 0.0f;
    double before = 0.0;  // seconds the fireball still had to fly when the roll came
  };
  // A fireball `side` x 4 units from the character (-1: on its left, where the floor runs on) at
  // its chest, flying toward it or away; the bot is asked every frame until it rolls or the
  // fireball is about to land.
  Flight fly(BotCombat& bot, float side, bool toward) {
    const qb::Vec3 p = player_->transform().position();
    const bool right = (side < 0.0f) == toward;  // which way it flies
    qb::Handle<qb::GameObject> ball(world().instantiate(
        *qb::Template::get("templates/fireball.json"), qb::Vec3(p.x + 4.0f * side, BotCombat::centre(*player_).y, 0.0f),
        qb::Vec3(0.0f, 0.0f, right ? 0.0f : 180.0f)));
    EXPECT_TRUE(ball);
    Flight f;
    for (int i = 0; i < 90 && ball && !f.rolled; ++i) {
      world().tick(1.0f / 60.0f);
      if (!ball) break;
      const qb::Vec3 at = ball->transform().position(), now = player_->transform().position();
      if (std::fabs(at.x - now.x) < 0.45f) break;  // taken away just before it lands
      const CombatMove m = bot.step(world(), now, world().time().frameTime);
      if (m.roll) {
        f.rolled = true;
        f.stickX = m.stick.x;
        const auto* rb = ball->getComponent<qb::Rigidbody>();
        f.before = rb ? std::fabs(at.x - now.x) / std::max(std::fabs(rb->velocity().x), 1e-3f) : 0.0;
      }
    }
    if (ball) world().destroy(ball.get());
    play(0.2);
    return f;
  }
};

TEST_F(BotCombatHall, AFireballOnItsWayIsRolledOverMostTimesAndOneFlyingAwayNever) {
  int rolls = 0;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    BotCombat bot;
    bot.seed(seed);
    const Flight f = fly(bot, -1.0f, true);
    if (!f.rolled) continue;
    ++rolls;
    EXPECT_LT(f.stickX, 0.0f) << "seed " << seed << ": toward the fireball, over it";
    EXPECT_GT(f.before, 0.02) << "seed " << seed << ": before it lands";
    EXPECT_LT(f.before, 0.45 - 0.09) << "seed " << seed << ": not before the reaction delay";
  }
  EXPECT_GE(rolls, 10) << "most fireballs are seen";
  EXPECT_LE(rolls, 19) << "the bot misses some";
  BotCombat bot;
  bot.seed(1);
  EXPECT_FALSE(fly(bot, -0.25f, false).rolled) << "a fireball flying away";
}

}  // namespace
}  // namespace game::test
