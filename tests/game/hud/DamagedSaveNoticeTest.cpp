// The panel that tells the player their save was damaged: what it says with and without a good
// backup, at the title and in the hub, until OK is pressed, and again at the next start if the
// player quit without pressing it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/GameRegistration.h"
#include "game/hud/DamagedSaveNotice.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

struct Case {
  const char* name;
  bool backup;
  const char* text;  // the message as shown
};

class DamagedSaveNoticeTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    dir = qb::test::makeTempDir("damaged-notice");
    qb::setPersistentDataPath(dir);
  }
  void TearDown() override {
    host.reset();
    SaveData::acknowledgeNotice();
    qb::setPersistentDataPath("");
  }
  // A game started on the folder, as the app starts one: it loads the save first.
  qb::World& start(int scene) {
    host.reset();
    qb::EngineOptions o;
    o.dataDir = dir;
    host = std::make_unique<qb::EngineHost>(o);
    EXPECT_TRUE(host->ok()) << host->error();
    SaveData::LoadState();
    qb::World& world = host->world();
    world.sceneList().load();
    world.loadSceneNow(scene);
    qb::test::runFrames(world, 3);
    return world;
  }
  DamagedSaveNotice* notice() {
    qb::GameObject* go = host->world().find("SaveNotice");
    return go ? go->getComponent<DamagedSaveNotice>() : nullptr;
  }
  std::string message() {
    qb::GameObject* go = host->world().find("SaveNotice/Dim/Panel/Message");
    qb::UiText* t = go ? go->getComponent<qb::UiText>() : nullptr;
    return t ? t->text : "(no message)";
  }
  std::string dir;
  std::unique_ptr<qb::EngineHost> host;
};

TEST_P(DamagedSaveNoticeTest, ToldAtTheTitleAndInTheHubUntilAcknowledged) {
  MyPlayerData good;
  good.numberOfdream(77);
  SaveData::SaveState(good);
  SaveData::waitForSaves();
  if (GetParam().backup) {
    ASSERT_TRUE(SaveData::KeepBackup());
  }
  std::ofstream(SaveData::savePath(), std::ios::binary) << "not a save";

  qb::World& title = start(0);
  ASSERT_NE(notice(), nullptr) << "the title scene carries the notice";
  EXPECT_TRUE(notice()->showing());
  EXPECT_EQ(message(), GetParam().text);
  EXPECT_EQ(SaveData::LoadState().numberOfdream(), GetParam().backup ? 77 : 0);

  // Quitting without pressing OK: the next start tells it again, in the hub as well.
  qb::World& hub = start(4);
  ASSERT_NE(notice(), nullptr) << "the hub carries the notice";
  EXPECT_TRUE(notice()->showing()) << "not acknowledged yet";
  EXPECT_EQ(message(), GetParam().text);

  qb::GameObject* ok = hub.find("SaveNotice/Dim/Panel/Ok");
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ok->getComponent<qb::UiButton>()->click());
  qb::test::runFrames(hub, 2);
  EXPECT_FALSE(notice()->showing());
  EXPECT_EQ(qb::Prefs::peek(dir, prefkeys::kSaveNotice), 0) << "acknowledged for good";

  start(0);
  EXPECT_FALSE(notice()->showing()) << "a later start shows nothing";
  (void)title;
}

INSTANTIATE_TEST_SUITE_P(
    Backups, DamagedSaveNoticeTest,
    ::testing::Values(Case{"WithABackup", true,
                           "Your save could not be read;\nit was set aside and the backup restored."},
                      Case{"WithoutABackup", false,
                           "Your save could not be read;\nyou start afresh; the damaged file is kept as\n"
                           "quillbarrow.quillbarrow.bad."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedSaveNoticeWrap, BreaksAtSpacesWithinTheWidth) {
  EXPECT_EQ(DamagedSaveNotice::wrap("aa bb cc", 5), "aa bb\ncc");
  EXPECT_EQ(DamagedSaveNotice::wrap("a longword", 4), "a\nlongword") << "a word longer than a line stands alone";
  EXPECT_EQ(DamagedSaveNotice::wrap("", 10), "");
}

}  // namespace
}  // namespace game
