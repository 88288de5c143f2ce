#pragma once
// Playing scene 1, the training room, from a test: the headless game at a phone's size loaded
// with a save record, and the moves a player makes there (frames at 60 per second, taps on the
// on-screen controls, a turn with A or D, a shot with the aim stick), photographed on the way.
// Test fixtures mix it in beside their gtest base.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiWidget.h"
#include "game/GameRegistration.h"
#include "game/player/PlayerAttack.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {

class TrainingRoomPlay {
 protected:
  /// Loads scene 1 at `width` x `height` pixels with `save` as the save record; screenshots go
  /// to a fresh folder named after `shots`, each name followed by `suffix`.
  void openRoom(int width, int height, std::uint64_t seed, const MyPlayerData& save, const std::string& shots,
                const std::string& suffix = "") {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
    qb::setPersistentDataPath(qb::test::makeTempDir(shots + "-save"));
    SaveData::SaveState(save);
    qb::EngineOptions o;
    o.dataDir = qb::test::makeTempDir(shots + "-data");
    o.width = width;
    o.height = height;
    host = std::make_unique<qb::EngineHost>(o);
    ASSERT_TRUE(host->ok()) << host->error();
    world().seed(seed);
    world().sceneList().load();
    world().loadSceneNow(1);
    player_ = world().find("Player");
    ASSERT_NE(player_, nullptr);
    shots_ = qb::test::makeTempDir(shots);
    suffix_ = suffix;
  }
  void closeRoom() {
    host.reset();
    SaveData::waitForSaves();
    qb::setPersistentDataPath("");
  }

  qb::World& world() { return host->world(); }
  qb::InputSystem& input() { return host->input(); }
  PlayerAttack& attack() { return *world().find("Player/WeaponPivot")->getComponent<PlayerAttack>(); }
  float px() { return player_->transform().position().x; }
  /// Saves the frame as `name` (plus the suffix) and prints where.
  void shot(const std::string& name) {
    const std::string p = shots_ + "/" + name + suffix_ + ".png";
    std::string error;
    EXPECT_TRUE(host->render().saveScreenshot(p, &error)) << error;
    std::printf("screenshot %s\n", p.c_str());
  }
  /// Frames of 1/60 s for `s` seconds.
  void play(double s) {
    for (int i = 0; i < static_cast<int>(s * 60.0); ++i) world().tick(1.0f / 60.0f);
  }
  /// Frames until `done` holds, at most `s` seconds; whether it held.
  bool playUntil(const std::function<bool()>& done, double s) {
    for (int i = 0; i < static_cast<int>(s * 60.0); ++i) {
      if (done()) return true;
      world().tick(1.0f / 60.0f);
    }
    return done();
  }
  /// A finger's tap on the centre of an on-screen widget.
  void tap(const std::string& path) {
    qb::GameObject* go = world().find(path);
    ASSERT_NE(go, nullptr) << path;
    const qb::ScreenRect r = go->getComponent<qb::UiWidget>()->rect();
    input().fingerDown(9, {r.x + r.w / 2.0f, r.y + r.h / 2.0f});
    world().tick(1.0f / 60.0f);
    input().fingerUp(9);
    world().tick(1.0f / 60.0f);
  }
  /// Turns the character toward x with a tap of A or D.
  void face(float x) {
    const char* key = x > px() ? "D" : "A";
    input().pressKey(key);
    world().tick(1.0f / 60.0f);
    input().releaseKey(key);
  }
  /// Fires the weapon in hand once with the aim stick toward x: pushed, held, let go.
  void fireAt(float x, float up = 0.05f) {
    input().setStick("aim", {x > px() ? 1.0f : -1.0f, up});
    play(0.15);
    input().setStick("aim", {0.0f, 0.0f});
    play(0.1);
  }

  std::unique_ptr<qb::EngineHost> host;
  qb::GameObject* player_ = nullptr;

 private:
  std::string shots_, suffix_;
};

}  // namespace game::test
