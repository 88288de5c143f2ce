// Every scene drawn through the caches shows the very pixels of drawing everything afresh: the
// bot plays a seeded run of each (title, arrival, guide climb, hub, training room, a dungeon stage
// of each look, the boss hall) and every frame is drawn both ways and compared pixel by pixel.
// The last frame of each is written to the test folder, or to $QB_SHOT_DIR (cached-<scene>.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "game/GameRegistration.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

struct SceneRun {
  const char* name;
  int scene;
  int stage;         // the "stage" key (0: unset)
  int settleFrames;  // played undrawn first (a dungeon's rooms grow behind its card)
  int drawnFrames;   // then drawn and compared
  bool hasTiles;     // the scene has tile layers, so the cache must have been used
};

constexpr int kSettledFrames = 270;

class CachedFrames : public ::testing::TestWithParam<SceneRun> {
 protected:
  void SetUp() override {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    qb::setPersistentDataPath(qb::test::makeTempDir("cached-frames-save"));
    qb::EngineOptions o;
    o.dataDir = qb::test::makeTempDir("cached-frames-data");
    o.width = 1280;
    o.height = 720;
    host_ = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host_->ok()) << host_->error();
    host_->world().sceneList().load();
  }
  void TearDown() override {
    if (host_) host_->world().clear();
    host_.reset();
    SaveData::waitForSaves();
    qb::setPersistentDataPath("");
  }
  std::unique_ptr<qb::EngineHost> host_;
};

TEST_P(CachedFrames, EveryFrameOfARunMatchesDrawingAfresh) {
  const SceneRun& run = GetParam();
  qb::World& world = host_->world();
  qb::RenderSystem& render = host_->render();
  if (run.stage > 0) host_->prefs().setInt("stage", run.stage);
  world.seed(11);
  qb::GameObject& bot = world.createObject("Autoplay");
  bot.addComponent<AutoplayBot>().setSeed(11);
  bot.dontDestroyOnLoad();
  world.loadSceneNow(run.scene);
  render.setDrawOnDemand(true);
  for (int i = 0; i < run.settleFrames; ++i) world.tick(1.0f / 60.0f);
  render.setDrawOnDemand(false);
  render.setTileCache(true);
  render.setCacheCheck(true);
  long cachedLayers = 0;
  for (int i = 0; i < run.drawnFrames; ++i) {
    world.tick(1.0f / 60.0f);
    cachedLayers += render.stats().layersCached;
  }
  // The bot keeps the camera easing between its framings (drawn tile by tile, as the scale is
  // not a whole number); once it stops, the view settles (about 3 s) and the pictures serve.
  world.destroy(&bot);
  for (int i = 0; i < kSettledFrames; ++i) {
    world.tick(1.0f / 60.0f);
    cachedLayers += render.stats().layersCached;
  }
  const qb::RenderSystem::CacheCheck& c = render.cacheCheck();
  EXPECT_GE(c.frames, (run.drawnFrames + kSettledFrames) * 9 / 10) << "frames were drawn and compared";
  EXPECT_EQ(c.framesDiffering, 0) << c.pixelsDiffering << " pixels differ";
  if (run.hasTiles) {
    EXPECT_GT(cachedLayers, 0) << "tile layers were drawn from their cached pictures";
  }
  const char* keep = std::getenv("QB_SHOT_DIR");
  const std::string dir = keep ? std::string(keep) : qb::test::makeTempDir("cached-frames");
  std::string err;
  EXPECT_TRUE(render.saveScreenshot(dir + "/cached-" + run.name + ".png", &err)) << err;
}

// The bot from each scene's start: the title presses PLAY into the arrival and the guide climb;
// dungeon stages 1, 3, 5 and 7 are the four looks (stone, moss, crypt, ember), 8 the boss hall.
INSTANTIATE_TEST_SUITE_P(
    Scenes, CachedFrames,
    ::testing::Values(SceneRun{"title", 0, 0, 0, 420, false}, SceneRun{"guide", 3, 0, 0, 300, true},
                      SceneRun{"training", 1, 0, 0, 300, true}, SceneRun{"hub", 4, 0, 0, 300, true},
                      SceneRun{"stone", 5, 1, 300, 300, true}, SceneRun{"moss", 5, 3, 300, 300, true},
                      SceneRun{"crypt", 5, 5, 300, 300, true}, SceneRun{"ember", 5, 7, 300, 300, true},
                      SceneRun{"boss", 6, 8, 0, 300, true}),
    [](const ::testing::TestParamInfo<SceneRun>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace game::test
