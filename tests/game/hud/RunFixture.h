#pragma once
// A small stand-in for a game scene, built from the game's own templates: the sound table, the
// item registry, the phone HUD (with the game-over panel and the message box), the character on
// a strip of floor, an ad component, and whatever the test adds (gates, chests, panels). Every
// game class is registered; the save and the preferences live in fresh folders.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/AdService.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UiButton.h"
#include "game/GameRegistration.h"
#include "game/hud/UI_Inventory.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/Advertise.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {

class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override { build("house"); }
  void TearDown() override { teardown(); }

  /// Builds the stand-in scene; with `scene` 0 to 6 it counts as that build index (the stage
  /// gate reloads the active scene).
  void build(const std::string& ads, int scene = -1) {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    qb::setPersistentDataPath(qb::test::makeTempDir("run-save"));
    qb::EngineOptions o;
    o.dataDir = qb::test::makeTempDir("run-data");
    o.ads = ads;
    host = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host->ok()) << host->error();
    world().seed(5);
    // Scene loads the game asks for land in empty scenes the test can tell apart.
    world().sceneList().set(std::vector<std::string>(7, "scenes/scene0.json"));
    if (scene >= 0) world().loadSceneNow(scene);
    add(R"({"template": "templates/audio_manager.json"})");
    add(R"({"template": "templates/item_asset.json"})");
    add(R"({"name": "Floor", "layer": 1, "position": [0, -0.5],
            "components": [{"type": "BoxCollider", "size": [40, 1], "friction": 0.4}]})");
    add(R"({"template": "templates/hud.json"})");
    add(R"({"template": "templates/player.json", "position": [0, 0.225],
            "set": {"Player.joystick": "/HUD/MoveStick", "PlayerInterac.uiInventory": "/HUD",
                    "WeaponPivot:PlayerAttack.joystick": "/HUD/AimStick"}})");
    add(R"({"template": "templates/advertise.json"})");
    player_ = qb::Handle<qb::GameObject>(world().find("Player"));
    run(0.2);
  }
  void teardown() {
    if (host) host->world().clear();
    host.reset();
    SaveData::waitForSaves();
    qb::setPersistentDataPath("");
  }

  qb::GameObject* add(const std::string& json) { return world().createFromNode(qb::Json::parse(json), "test scene"); }
  qb::World& world() { return host->world(); }
  UI_Inventory& inv() { return *UI_Inventory::instance.get(); }
  PlayerInterac& vitals() { return *PlayerInterac::Instance.get(); }
  /// The character (kept by handle: finding by name skips it while it lies dead and inactive).
  qb::GameObject& player() { return *player_; }
  /// Runs frames of 1/60 s for `s` seconds of game time.
  void run(double s) { qb::test::runSeconds(world(), s); }
  /// Clicks an on-screen button by its path, as a finger would.
  bool click(const std::string& path) {
    qb::GameObject* go = world().find(path);
    if (!go) return false;
    auto* b = go->getComponent<qb::UiButton>();
    return b && b->click();
  }
  bool shown(const std::string& path) { return world().find(path) != nullptr; }
  int pref(const char* key) { return world().prefs()->getInt(key); }
  void setPref(const char* key, int v) { world().prefs()->setInt(key, v); }
  MyPlayerData save() { return SaveData::LoadState(); }
  void setDreams(int run, int bank) {
    MyPlayerData d = save();
    d.tempNumberOfDream(run);
    d.numberOfdream(bank);
    SaveData::SaveState(d);
  }
  /// The character dies; the game over comes 2 s later.
  void die() {
    vitals().Damage(vitals().heath);
    run(UI_Inventory::kGameOverDelay + 0.1);
  }

  std::unique_ptr<qb::EngineHost> host;
  qb::Handle<qb::GameObject> player_;
};

}  // namespace game::test
