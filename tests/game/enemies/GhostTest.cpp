// Both ghosts from their templates: the first pair of skeletons at once, the next only after
// 4 s (10 s), the pair's scatter around the character, and the same dreams however far below
// zero the killing blow took the ghost.
#include <string>

#include "game/enemies/Skeleton_cloth_AI.h"
#include "game/enemies/ghostHalo_AI.h"
#include "game/enemies/ghost_AI.h"
#include "game/enemies/skeleton_AI.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::test {
namespace {

struct GhostKind {
  const char* name;
  const char* tpl;
  // Seconds from one pair of skeletons to the next.
  float interval;
  // Greatest horizontal distance from the character at which a skeleton may rise.
  float scatter;
  // Both ends are inclusive.
  int dreamLo, dreamHi;
  float startHeath;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GhostKind. Without it, failures would print the parameter as raw bytes.
void PrintTo(const GhostKind& k, std::ostream* os) { *os << k.name; }

const GhostKind kGhosts[] = {
    {"ghost", "templates/ghost.json", 4.0f, 3.0f, 6, 10, 100.0f},
    {"halo", "templates/ghost_halo.json", 10.0f, 1.5f, 10, 19, 170.0f},
};

// EnemyFixture already brings in the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class Ghosts : public EnemyFixture, public ::testing::WithParamInterface<GhostKind> {
 protected:
  // Both skeleton classes are summed, so the count holds whichever kinds a pair is made of.
  size_t skeletons() const {
    return host->world().findObjectsOfType<skeleton_AI>().size() +
           host->world().findObjectsOfType<Skeleton_cloth_AI>().size();
  }
  // Returns the damage interface of whichever ghost class the template carries and keeps the
  // object in ghost_ for the test to inspect or destroy.
  IDamageable* ghostAt(qb::Vec2 at) {
    ghost_ = world().instantiate(*qb::Template::get(GetParam().tpl), qb::Vec3(at, 0.0f));
    EXPECT_NE(ghost_, nullptr);
    if (auto* g = ghost_->getComponent<ghost_AI>()) return g;
    return ghost_->getComponent<ghostHalo_AI>();
  }
  qb::GameObject* ghost_ = nullptr;
};

TEST_P(Ghosts, TheFirstPairRisesAtOnceAndTheNextOnlyAfterTheInterval) {
  floor();
  character({-10.0f, 0.0f});
  settle();
  ghostAt({0.0f, 0.6f});
  steps(5);
  EXPECT_EQ(skeletons(), 0u) << "summoned with the character outside its area";

  object().transform().setPosition(qb::Vec3(-1.0f, kFeet, 0.0f));
  ASSERT_TRUE(stepUntil([&] { return skeletons() > 0; }, 5)) << "no skeletons when the character came in";
  const double first = world().now();
  EXPECT_EQ(skeletons(), 2u) << "the first summoning is a pair";
  EXPECT_LT(ghost_->transform().localEulerAngles().y, -179.0f) << "it did not turn to the character on its left";

  // Clear the pair away (a halo ghost's pair would crumble by age just as the next rises).
  steps();
  for (auto* s : host->world().findObjectsOfType<skeleton_AI>()) world().destroy(&s->gameObject());
  for (auto* s : host->world().findObjectsOfType<Skeleton_cloth_AI>()) world().destroy(&s->gameObject());
  // Lets the removals take effect; otherwise the wait below could count the old pair and end at
  // once.
  steps();
  // At 0.02 s a step, 700 steps give 14 s, enough for the halo's 10 s interval.
  ASSERT_TRUE(stepUntil([&] { return skeletons() > 0; }, 700));
  EXPECT_NEAR(world().now() - first, GetParam().interval, 0.03);
  EXPECT_EQ(skeletons(), 2u);
}

TEST_P(Ghosts, SkeletonsRiseBesideTheCharacterWithinTheScatter) {
  floor();
  character({0.5f, 0.0f});
  settle();
  // Keeps the character at the position recorded next, which all the offsets are measured from.
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
  const float px = object().transform().position().x, py = object().transform().position().y;
  float lo = 1e9f, hi = -1e9f;
  for (int round = 0; round < 20; ++round) {
    for (auto* s : host->world().findObjectsOfType<skeleton_AI>()) world().destroy(&s->gameObject());
    for (auto* s : host->world().findObjectsOfType<Skeleton_cloth_AI>()) world().destroy(&s->gameObject());
    // A new ghost each round summons its first pair at once, so twenty rounds need no waiting for
    // the interval.
    ghostAt({0.0f, 0.6f});
    steps();
    std::vector<qb::Vec3> at;
    for (auto* s : host->world().findObjectsOfType<skeleton_AI>()) at.push_back(s->transform().position());
    for (auto* s : host->world().findObjectsOfType<Skeleton_cloth_AI>()) at.push_back(s->transform().position());
    world().destroy(ghost_);
    ASSERT_EQ(at.size(), 2u);
    for (const qb::Vec3& p : at) {
      EXPECT_LE(std::abs(p.x - px), GetParam().scatter + 0.05f);
      EXPECT_NEAR(p.y, py, 0.1f) << "not at the character's height";
      lo = std::min(lo, p.x - px);
      hi = std::max(hi, p.x - px);
    }
  }
  // Over 40 skeletons the offsets must reach well to both sides: beyond 1.2 each way for a scatter
  // of 3, and beyond 0.6 for 1.5.
  EXPECT_LT(lo, -GetParam().scatter * 0.4f) << "never to the left";
  EXPECT_GT(hi, GetParam().scatter * 0.4f) << "never to the right";
}

TEST_P(Ghosts, AGhostKilledFarBelowZeroDropsTheUsualDreams) {
  floor();
  dreamRegistry();
  // For the ghost starting at 100 the blows are 99, 100 and a million: one short of death, exactly
  // to zero, and far below it.
  for (float blow : {GetParam().startHeath - 1.0f, GetParam().startHeath, 1.0e6f}) {
    SCOPED_TRACE(blow);
    IDamageable* g = ghostAt({0.0f, 3.0f});
    steps();
    // Dreams from earlier blows stay in the world, so each round counts from its own baseline.
    const size_t before = dreams();
    g->Damage(blow);
    if (blow < GetParam().startHeath) {
      EXPECT_EQ(dreams(), before) << "died with health left";
      g->Damage(1.0f);
    }
    // A second drop would break the upper limit: at least 12 against 10 for the ghost, at least 20
    // against 19 for the halo.
    g->Damage(blow);  // a second blow in the same frame finds it dead
    const size_t dropped = dreams() - before;
    EXPECT_GE(dropped, static_cast<size_t>(GetParam().dreamLo));
    EXPECT_LE(dropped, static_cast<size_t>(GetParam().dreamHi));
    steps();
  }
}

// The kind's name becomes the test name's suffix, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Both, Ghosts, ::testing::ValuesIn(kGhosts),
                         [](const ::testing::TestParamInfo<GhostKind>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace game::test
