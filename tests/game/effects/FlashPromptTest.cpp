// The first launch asks once whether to soften bright flashes: either answer is kept, the
// question never comes back, and "soften" turns "fewer flashes" on at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "game/GameRegistration.h"
#include "game/settings/FlashPrompt.h"
#include "game/settings/GameManager.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

class FlashPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    dataDir_ = qb::test::makeTempDir("flash-prompt");
  }
  // Opens the title on the same data folder (a launch), optionally presses one of the prompt's
  // buttons, and says whether the prompt was showing at first.
  bool launch(const char* press) {
    qb::setPersistentDataPath(dataDir_);
    qb::EngineOptions o;
    o.dataDir = dataDir_;
    auto host = std::make_unique<qb::EngineHost>(o);
    EXPECT_TRUE(host->ok()) << host->error();
    GameManager::fewerFlashes = false;
    host->world().sceneList().load();
    host->world().loadSceneNow(0);
    qb::test::runFrames(host->world(), 3);
    FlashPrompt* prompt = host->world().findObjectOfType<FlashPrompt>();
    const bool shown = prompt && prompt->gameObject().activeInHierarchy();
    if (press) {
      host->input().playScript(qb::InputScript::parse(
          std::string("quillbarrow-input 1\n5 button MenuUi/FlashPrompt/") + press + "\n", "prompt script"));
      qb::test::runFrames(host->world(), 12);
    }
    host->world().clear();  // the title is left
    fewer_ = host->prefs().getInt(prefkeys::kFewerFlashes);
    asked_ = host->prefs().getInt(prefkeys::kFlashesAsked);
    SaveData::waitForSaves();
    qb::setPersistentDataPath("");
    return shown;
  }
  std::string dataDir_;
  int fewer_ = 0, asked_ = 0;
};

TEST_F(FlashPromptTest, SoftenIsKeptAndTheQuestionNeverReturns) {
  EXPECT_TRUE(launch("Reduce")) << "asked on the first launch";
  EXPECT_EQ(fewer_, 1);
  EXPECT_EQ(asked_, 1);
  EXPECT_TRUE(GameManager::fewerFlashes) << "at once";
  EXPECT_FALSE(launch(nullptr)) << "never asked again";
  EXPECT_EQ(fewer_, 1);
}

TEST_F(FlashPromptTest, KeepLeavesFlashesAsTheyAre) {
  EXPECT_TRUE(launch("Keep"));
  EXPECT_EQ(fewer_, 0);
  EXPECT_EQ(asked_, 1);
  EXPECT_FALSE(launch(nullptr));
}

TEST_F(FlashPromptTest, LeavingTheTitleUnansweredCountsAsAsked) {
  EXPECT_TRUE(launch(nullptr));
  EXPECT_EQ(asked_, 1) << "the title was left (the world cleared) with the question open";
  EXPECT_FALSE(launch(nullptr));
  EXPECT_EQ(fewer_, 0);
}

}  // namespace
}  // namespace game::test
