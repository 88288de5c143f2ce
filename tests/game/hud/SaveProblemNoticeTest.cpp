// The on-screen line when progress cannot be saved: shown once, for its time, then gone.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/DataFolder.h"
#include "game/hud/SaveProblemNotice.h"
#include "game/settings/MyPlayerData.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

TEST(SaveProblemNoticeTest, AFailedSaveShowsTheLineOnceForItsTime) {
  registerSaveProblemNotice(qb::ComponentRegistry::global());
  const std::string dir = qb::test::makeTempDir("notice");
  qb::World world;
  auto& notice = world.createObject("notice").addComponent<SaveProblemNotice>();
  notice.showSeconds = 1.0f;
  qb::setPersistentDataPath(dir);
  SaveData::SaveState(MyPlayerData());
  SaveData::waitForSaves();
  qb::test::runFrames(world, 5);
  EXPECT_FALSE(notice.showing()) << "a good save shows nothing";

  qb::setPersistentDataPath(dir + "/missing/folder");
  SaveData::SaveState(MyPlayerData());
  SaveData::waitForSaves();
  qb::test::runFrames(world, 2);
  EXPECT_TRUE(notice.showing());
  qb::test::runSeconds(world, 1.1);
  EXPECT_FALSE(notice.showing()) << "the line goes after its time";
  SaveData::SaveState(MyPlayerData());  // still failing: no second line
  SaveData::waitForSaves();
  qb::test::runFrames(world, 3);
  EXPECT_FALSE(notice.showing());
  qb::setPersistentDataPath(dir);
  SaveData::SaveState(MyPlayerData());
  SaveData::waitForSaves();
}

}  // namespace
}  // namespace game
