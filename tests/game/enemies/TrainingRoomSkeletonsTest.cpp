// Skeletons in the training room: the room of scene 1 with a pair of skeleton spawners as the
// room places them, the character standing still; screenshots of the rise, the walk, a blow
// and a crumble for looking at.
#include <cstdio>

#include "game/GameRegistration.h"
#include "game/enemies/SkeletonSpawner.h"
#include "game/enemies/skeleton_AI.h"
#include "game/hud/UI_Inventory.h"
#include "game/settings/AudioManager.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::test {
namespace {

// The two spawners: the floor left of the first step, and the floor right of the pit.
const char* kSpawners = R"([
  { "template": "templates/skeleton_spawner.json", "name": "SkeletonSpawnerWest", "position": [2.5, 0.225],
    "set": { "SkeletonSpawner.minX": 1.0, "SkeletonSpawner.maxX": 4.1 } },
  { "template": "templates/skeleton_spawner.json", "name": "SkeletonSpawnerEast", "position": [16.0, 0.225],
    "set": { "SkeletonSpawner.skeleton": "templates/skeleton_cloth.json", "SkeletonSpawner.minX": 13.4,
             "SkeletonSpawner.maxX": 18.1 } }
])";

class TrainingRoomSkeletons : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    registerGameComponents(qb::ComponentRegistry::global());
    world().sceneList().load();
    world().loadSceneNow(1);
    player_ = world().find("Player");
    ASSERT_NE(player_, nullptr);
    // The scene brings its own pair now; a room without them gets this pair.
    if (!world().find("SkeletonSpawnerWest")) {
      for (const auto& entry : qb::Json::parse(kSpawners))
        ASSERT_NE(world().createFromNode(entry, "spawners"), nullptr);
    }
    shots_ = qb::test::makeTempDir("training-skeletons");
  }
  void shot(const std::string& name) {
    const std::string p = shots_ + "/" + name + ".png";
    std::string error;
    EXPECT_TRUE(host->render().saveScreenshot(p, &error)) << error;
    std::printf("screenshot %s\n", p.c_str());
  }
  void play(double s) {
    for (int i = 0; i < static_cast<int>(s * 60.0); ++i) world().tick(1.0f / 60.0f);
  }
  std::string shots_;
};

TEST_F(TrainingRoomSkeletons, SkeletonsRiseNearThePlayerWalkStrikeAndCrumble) {
  object().transform().setPosition(qb::Vec3(3.0f, kFeet, 0.0f));
  play(0.5);
  const float px = feet().x;
  play(1.75);  // the first raise falls due at 2 s
  EXPECT_TRUE(world().findObjectsOfType<skeleton_AI>().empty()) << "the room starts calm: nothing rises empty-handed";
  ASSERT_TRUE(UI_Inventory::instance);
  UI_Inventory::instance->item[0]->ItemID = 7;  // a sword from the rack
  play(4.0);                                    // the next raise falls due at 6 s
  auto raised = world().findObjectsOfType<skeleton_AI>();
  ASSERT_EQ(raised.size(), 1u) << "the west spawner raised nothing (or the east one raised too)";
  const float dx = std::abs(raised[0]->transform().position().x - px);
  EXPECT_GE(dx, 0.9f - 0.05f);
  EXPECT_LE(dx, 1.6f + 0.05f);
  shot("1-rise");
  play(1.2);
  EXPECT_TRUE(raised[0]->walk);
  shot("2-walk");
  const float before = vitals().heath;
  bool struck = false;
  for (int i = 0; i < 6 * 60 && !struck; ++i) {
    world().tick(1.0f / 60.0f);
    for (auto* s : world().findObjectsOfType<skeleton_AI>())
      if (!s->atkAllow) struck = true;
  }
  ASSERT_TRUE(struck) << "no skeleton reached the player";
  play(0.3);
  shot("3-strike");
  play(0.2);
  EXPECT_LT(vitals().heath, before) << "the blow did not land";
  for (auto* s : world().findObjectsOfType<skeleton_AI>()) s->Damage(100.0f);
  play(0.1);
  shot("4-crumble");
  EXPECT_TRUE(world().findObjectsOfType<skeleton_AI>().empty());
  EXPECT_GE(pixels(), 10u);
}

}  // namespace
}  // namespace game::test
