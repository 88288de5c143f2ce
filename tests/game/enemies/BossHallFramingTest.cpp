// The boss hall's framing: the grown boss stays whole on screen through its leaps (the jump
// attack and the slam), from the top of its art to its boots, on a desktop window and on
// landscape phones, where the picture is lifted clear of the thumbs. The peak of each leap is
// photographed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Atlas.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameRegistration.h"
#include "game/enemies/boss.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/SaveData.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

struct Screen {
  int w, h;
};

class BossHallFraming : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    qb::setPersistentDataPath(qb::test::makeTempDir("boss-framing-save"));
    MyPlayerData data;
    data.MyItemSlot = {26, 0, 0};
    SaveData::SaveState(data);
    qb::EngineOptions o;
    o.dataDir = qb::test::makeTempDir("boss-framing-data");
    o.width = GetParam().w;
    o.height = GetParam().h;
    host = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host->ok()) << host->error();
    world().seed(5);
    world().sceneList().load();
    world().loadSceneNow(6);
    auto bosses = world().findObjectsOfType<boss>();
    ASSERT_EQ(bosses.size(), 1u);
    boss_ = bosses[0];
    player_ = world().find("Player");
    ASSERT_NE(player_, nullptr);
    through_ = std::make_unique<qb::test::PlayThrough>(*host, qb::test::makeTempDir("boss-framing"));
  }
  void TearDown() override {
    through_.reset();
    host.reset();
    SaveData::waitForSaves();
    qb::setPersistentDataPath("");
  }
  qb::World& world() { return host->world(); }

  /// Screen rows of the top of the boss's art and of its boots this frame (y down).
  std::pair<float, float> bossRows() {
    const qb::SpriteFrame* f = boss_->gameObject().getComponent<qb::SpriteRenderer>()->sprite().resolve();
    EXPECT_NE(f, nullptr);
    if (!f) return {0.0f, 0.0f};
    const qb::Vec3 p = boss_->transform().position();
    const float scale = boss_->transform().localScale().y;
    const float h = f->worldSize().y * scale;
    const float top = p.y + f->pivotY / static_cast<float>(f->h) * h;
    return {host->render().worldToScreen(qb::Vec3(p.x, top, 0.0f)).y,
            host->render().worldToScreen(qb::Vec3(p.x, top - h, 0.0f)).y};
  }

  std::unique_ptr<qb::EngineHost> host;
  boss* boss_ = nullptr;
  qb::GameObject* player_ = nullptr;
  std::unique_ptr<qb::test::PlayThrough> through_;
};

TEST_P(BossHallFraming, TheGrownBossStaysWholeOnScreenThroughItsLeaps) {
  through_->play(0.5);
  boss_->stopAllRoutines();  // no dash decisions of its own: each leap on cue
  boss_->Damage(401.0f);     // the level-up: it grows to scale 3 and roars
  through_->play(3.5);
  ASSERT_FLOAT_EQ(boss_->transform().localScale().y, 3.0f);
  PlayerInterac::Instance->heath = 1e6f;
  const std::string size = std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h);
  for (const int attack : {int(boss::kJumpAttack), int(boss::kSlam)}) {
    SCOPED_TRACE(attack == boss::kSlam ? "the slam" : "the jump attack");
    // The character a few units before the boss, facing it, the camera settled on it.
    player_->transform().setPosition(qb::Vec3(boss_->transform().position().x - 4.5f, 0.3f, 0.0f));
    through_->play(1.0);
    ASSERT_TRUE(through_->playUntil([&] { return !boss_->lockstate; }, 5.0));
    boss_->State = attack;
    float highest = boss_->transform().position().y;
    bool photographed = false;
    const float screenH = static_cast<float>(GetParam().h);
    for (int i = 0; i < 90; ++i) {  // 1.5 s: the rise, the peak and the landing
      world().tick(qb::test::PlayThrough::kFrame);
      const auto [top, boots] = bossRows();
      EXPECT_GE(top, 0.0f) << "the top of the boss left the view at frame " << i;
      EXPECT_LE(boots, screenH) << "the boss's boots left the view at frame " << i;
      const float y = boss_->transform().position().y;
      if (y > highest) {
        highest = y;
      } else if (!photographed && y < highest - 0.05f) {  // just past the peak
        through_->shot((attack == boss::kSlam ? "slam-peak-" : "jump-peak-") + size);
        photographed = true;
      }
    }
    EXPECT_GT(highest, 1.0f) << "no leap to frame";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, BossHallFraming,
                         ::testing::Values(Screen{1280, 720}, Screen{844, 390}, Screen{667, 375}),
                         [](const auto& info) {
                           return "w" + std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace game::test
