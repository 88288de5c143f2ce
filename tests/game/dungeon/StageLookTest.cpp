// How a stage looks: the look each stage number takes, and the view at a stage's edges, which
// shows the rock around the rooms and never a flat fill, over seeds of every stage at a phone's
// widest shape; and the stage stays behind its card until its rooms have stopped growing. A
// corner of stages 1, 3, 5 and 7 is written to the test folder (look-edge-stage-N.png).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Atlas.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollowZoom.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiCanvas.h"
#include "game/GameRegistration.h"
#include "game/dungeon/Dungeon1_Template.h"
#include "game/dungeon/StageLook.h"
#include "game/dungeon/StageRock.h"
#include "game/settings/SaveData.h"
#include "tests/game/HeadlessGame.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

TEST(StageLookTable, EachStageTakesTheLookOfItsDepth) {
  struct Case {
    int stage;
    DungeonLook look;
    const char* atlas;
  };
  const Case cases[] = {{0, DungeonLook::Stone, ""},  // an absent key plays as stage 1
                        {1, DungeonLook::Stone, ""},
                        {2, DungeonLook::Stone, ""},
                        {3, DungeonLook::Moss, "tiles_moss"},
                        {4, DungeonLook::Moss, "tiles_moss"},
                        {5, DungeonLook::Crypt, "tiles_crypt"},
                        {6, DungeonLook::Crypt, "tiles_crypt"},
                        {7, DungeonLook::Ember, "tiles_ember"},
                        {8, DungeonLook::Ember, "tiles_ember"}};  // 8: the boss hall
  for (const Case& c : cases) {
    EXPECT_EQ(lookForStage(c.stage), c.look) << "stage " << c.stage;
    EXPECT_STREQ(lookAtlas(lookForStage(c.stage)), c.atlas) << "stage " << c.stage;
  }
}

class StageView : public ::testing::Test {
 protected:
  void SetUp() override {
    // A phone on its side: the widest view of all.
    host_ = startHeadlessGame("stage-view", 844, 390);
    ASSERT_TRUE(host_);
    host_->render().setDrawOnDemand(true);
  }
  void TearDown() override { stopHeadlessGame(host_); }
  qb::World& world() { return host_->world(); }

  // The largest square of one colour found on a grid of `block` x `block` screen squares
  // stepping half a block, or 0: a flat fill shows as a whole block of one colour.
  static int flatBlocks(const std::vector<std::uint32_t>& px, int w, int h, int block) {
    int flat = 0;
    for (int y0 = 0; y0 + block <= h; y0 += block / 2)
      for (int x0 = 0; x0 + block <= w; x0 += block / 2) {
        const std::uint32_t c = px[static_cast<size_t>(y0) * static_cast<size_t>(w) + static_cast<size_t>(x0)];
        bool same = true;
        for (int y = y0; y < y0 + block && same; ++y)
          for (int x = x0; x < x0 + block; ++x)
            if (px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] != c) {
              same = false;
              break;
            }
        flat += same ? 1 : 0;
      }
    return flat;
  }

  std::unique_ptr<qb::EngineHost> host_;
};

TEST_F(StageView, EdgesOfEveryStageShowRockNeverAFlatFill) {
  for (int stage = 1; stage <= 7; ++stage)
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE("stage " + std::to_string(stage) + " seed " + std::to_string(seed));
      host_->prefs().setInt(prefkeys::kStage, stage);
      world().seed(seed * 131 + static_cast<std::uint64_t>(stage));
      world().loadSceneNow(5);
      StageRock* rock = world().findObjectOfType<StageRock>();
      ASSERT_NE(rock, nullptr);
      EXPECT_EQ(qb::AtlasLibrary::global().lookOf("tiles"), lookAtlas(lookForStage(stage)));
      // Hidden behind the card while the rooms grow; the rock is laid once they stop.
      size_t roomsWhenBuilt = 0;
      for (int i = 0; i < 60 * 8 && !rock->built(); ++i) {
        EXPECT_EQ(rock->cardCover(), 1.0f);
        world().tick(1.0f / 60.0f);
      }
      ASSERT_TRUE(rock->built());
      ASSERT_NE(rock->rock(), nullptr);
      roomsWhenBuilt = Dungeon1_Template::instance->Rooms.size();
      qb::test::runSeconds(world(), 1.0);  // the card gone
      EXPECT_EQ(rock->cardCover(), 0.0f);
      EXPECT_EQ(Dungeon1_Template::instance->Rooms.size(), roomsWhenBuilt) << "no room grew after the card lifted";

      // The camera held at the rooms' edges and corners, the HUD out of the way, the widest view.
      qb::Camera* cam = qb::Camera::main(world());
      ASSERT_NE(cam, nullptr);
      cam->target = qb::Handle<qb::GameObject>();
      if (auto* zoom = cam->gameObject().getComponent<qb::CameraFollowZoom>()) zoom->setEnabled(false);
      cam->viewHeight = 4.5f;
      for (qb::UiCanvas* ui : world().findObjectsOfType<qb::UiCanvas>()) ui->gameObject().setActive(false);
      const qb::Vec2 lo = rock->roomsMin(), hi = rock->roomsMax(), mid = (lo + hi) * 0.5f;
      // Last, the outer side of the westernmost room: half room, half rock.
      qb::Vec2 west(1e9f, 0.0f);
      for (const auto& room : Dungeon1_Template::instance->Rooms)
        if (const qb::GameObject* g = room.get(); g && g->transform().position().x < west.x)
          west = qb::Vec2(g->transform().position());
      const qb::Vec2 spots[] = {
          lo, hi, {lo.x, hi.y}, {hi.x, lo.y}, {lo.x, mid.y}, {hi.x, mid.y}, {mid.x, lo.y}, {mid.x, hi.y}, west};
      for (const qb::Vec2& at : spots) {
        cam->transform().setPosition(qb::Vec3(at.x, at.y, cam->transform().position().z));
        host_->render().drawNextFrame();
        world().tick(1.0f / 60.0f);
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(host_->render().readPixels(px, w, h));
        // Two tiles square (32 art pixels) on screen: no textured wall or rock is that even.
        const int block = static_cast<int>(32.0f * host_->render().screenPixelsPerUnit() / 40.0f);
        EXPECT_EQ(flatBlocks(px, w, h, block), 0) << "camera at " << at.x << ", " << at.y;
        // One corner of each look, for a person to look at (look-edge-stage-N.png in the test folder).
        if (seed == 1 && stage % 2 == 1 && &at == &spots[8])
          host_->render().saveScreenshot("look-edge-stage-" + std::to_string(stage) + ".png");
      }
    }
}

}  // namespace
}  // namespace game::test
