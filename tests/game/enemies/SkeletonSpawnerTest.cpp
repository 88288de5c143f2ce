// The training room's skeleton spawner: where it raises skeletons and how many it keeps alive.
#include <cmath>

#include "game/enemies/SkeletonSpawner.h"
#include "game/enemies/skeleton_AI.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::test {
namespace {

using SkeletonSpawnerTest = EnemyFixture;

TEST_F(SkeletonSpawnerTest, RaisesNearThePlayerInsideItsStretchAndKeepsACap) {
  floor();
  character({0.0f, 0.0f});
  settle();
  body().setConstraints(qb::RigidbodyConstraints::FreezeAll);
  qb::GameObject& g = world().createObject("Spawner");
  g.transform().setPosition(qb::Vec3(4.0f, kFeet, 0.0f));
  auto& sp = g.addComponent<SkeletonSpawner>();
  sp.skeleton.tpl = qb::Template::get("templates/skeleton.json");
  sp.firstDelay = 0.5f;
  sp.interval = 0.5f;
  sp.nearMin = 0.8f;
  sp.nearMax = 1.6f;
  sp.minX = -0.5f;  // a wall just left of the player: the left side has no room
  sp.maxX = 6.0f;
  sp.maxAlive = 2;
  vitals().heath = 1e6f;  // the raised skeletons strike; the test is about where they rise

  seconds(0.45);
  EXPECT_EQ(world().findObjectsOfType<skeleton_AI>().size(), 0u);
  for (int raise = 0; raise < 2; ++raise) {
    seconds(0.5);
    auto raised = world().findObjectsOfType<skeleton_AI>();
    ASSERT_EQ(raised.size(), static_cast<size_t>(raise + 1));
    const qb::Vec3 at = raised.back()->transform().position();
    EXPECT_GE(at.x, 0.8f - 1e-4f) << "raised on the walled-off side or too close";
    EXPECT_LE(at.x, 1.6f + 1e-4f);
  }
  seconds(2.0);
  EXPECT_EQ(sp.aliveCount(), 2);
  EXPECT_EQ(world().findObjectsOfType<skeleton_AI>().size(), 2u) << "raised past its cap";
  // Once they crumble (10 s) the spawner raises again.
  seconds(9.0);
  EXPECT_GE(sp.aliveCount(), 1);
}

}  // namespace
}  // namespace game::test
