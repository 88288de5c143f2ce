// The title screen's attract mode: after 20 idle seconds the game plays itself on a scratch
// folder; the first key returns to the menu with the player's save and preferences untouched.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "game/GameRegistration.h"
#include "game/autoplay/AttractMode.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

// Plays AttractMode in a real host on a temporary data folder and compares the raw bytes of the
// save and preferences from before the demo with those after it. The data path is shared by the
// whole process and the demo moves it to a scratch folder, so it is checked both during the demo
// and after. bytesOf turns an unreadable file into "(missing)", which makes a lost file show up as
// a difference.
std::string bytesOf(const std::string& path) { return qb::readFile(path).value_or("(missing)"); }

TEST(AttractMode, IdleMenuPlaysADemoOnScratchAndTheFirstKeyLeavesItWithThePlayersSaveUntouched) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  registerGameComponents(qb::ComponentRegistry::global());
  const std::string folder = qb::test::makeTempDir("attract-player");
  qb::setPersistentDataPath(folder);
  qb::EngineOptions o;
  o.dataDir = folder;
  auto host = std::make_unique<qb::EngineHost>(o);
  ASSERT_TRUE(host->ok()) << host->error();
  qb::World& world = host->world();
  world.seed(3);
  world.sceneList().load();
  // A returning player: a save with dreams in the bank and a stored stage.
  MyPlayerData d = SaveData::LoadState();
  d.numberOfdream(321);
  SaveData::SaveState(d);
  // Saves finish in the background, so both stores are settled here before their bytes are taken
  // as the reference.
  SaveData::waitForSaves();
  world.prefs()->setInt("stage", 4);
  qb::flushPendingFiles();
  const std::string save = bytesOf(SaveData::savePath()), prefs = bytesOf(world.prefs()->path());
  // Without this, two missing files would compare equal at the end.
  ASSERT_NE(save, "(missing)");

  qb::GameObject& attract = world.createObject("AttractMode");
  attract.addComponent<AttractMode>();
  // The object has to live through the scene loads, both the next one and those the demo makes.
  attract.dontDestroyOnLoad();
  world.loadSceneNow(AttractMode::kMenuScene);
  auto play = [&](double s) {
    for (int i = 0; i < static_cast<int>(s * 60.0); ++i) world.tick(1.0f / 60.0f);
  };
  // 19 s and then 1.5 s bring the idle time to 20.5 s, one check on each side of 20.
  play(19.0);
  EXPECT_FALSE(AttractMode::Instance->demoRunning()) << "not before 20 idle seconds";
  play(1.5);
  ASSERT_TRUE(AttractMode::Instance->demoRunning());
  const std::string scratch = AttractMode::Instance->demoFolder();
  EXPECT_NE(scratch, folder);
  EXPECT_EQ(qb::persistentDataPath(), scratch);
  bool leftMenu = false;
  for (int i = 0; i < 30 * 60 && !leftMenu; ++i) {
    world.tick(1.0f / 60.0f);
    leftMenu = world.currentScene() != AttractMode::kMenuScene;
  }
  EXPECT_TRUE(leftMenu) << "the demo plays past the menu";
  play(5.0);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  key.key.keysym.sym = SDLK_RETURN;
  host->input().queueSdlEvent(key);
  play(0.5);
  EXPECT_FALSE(AttractMode::Instance->demoRunning()) << "the first key ends the demo";
  EXPECT_EQ(world.currentScene(), AttractMode::kMenuScene);
  EXPECT_EQ(qb::persistentDataPath(), folder);
  EXPECT_FALSE(std::filesystem::exists(scratch)) << "the scratch folder is cleared away";
  // Any late write must reach the disk first, or the comparison could miss it.
  SaveData::waitForSaves();
  qb::flushPendingFiles();
  EXPECT_EQ(bytesOf(SaveData::savePath()), save) << "the player's save is untouched";
  EXPECT_EQ(bytesOf(world.prefs()->path()), prefs) << "and so are the preferences";
  EXPECT_EQ(world.prefs()->getInt("stage"), 4);
  // The host goes before the path is cleared, so its shutdown still sees the player's folder.
  host.reset();
  qb::setPersistentDataPath("");
}

}  // namespace
}  // namespace game::test
