#pragma once
// Playing scene 1, the training room, from a test: the headless game at a phone's size loaded
// with a save record, and the moves a player makes there (the play-through's frames, taps and
// screenshots, plus a turn with A or D and a shot with the aim stick). Test fixtures mix it in
// beside their gtest base.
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
#include "tests/game/HeadlessGame.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/TestSupport.h"

namespace game::test {

class TrainingRoomPlay {
 protected:
  /// Loads scene 1 at `width` x `height` pixels with `save` as the save record; screenshots go
  /// to a fresh folder named after `shots`, each name followed by `suffix`.
  void openRoom(int width, int height, std::uint64_t seed, const MyPlayerData& save, const std::string& shots,
                const std::string& suffix = "") {
    host = startHeadlessGame(shots, width, height, &save);
    ASSERT_TRUE(host);
    world().seed(seed);
    world().loadSceneNow(1);
    player_ = world().find("Player");
    ASSERT_NE(player_, nullptr);
    suffix_ = suffix;
    pt_ = std::make_unique<qb::test::PlayThrough>(*host, qb::test::makeTempDir(shots));
  }
  void closeRoom() {
    pt_.reset();
    stopHeadlessGame(host);
  }

  qb::World& world() { return host->world(); }
  qb::InputSystem& input() { return host->input(); }
  PlayerAttack& attack() { return *world().find("Player/WeaponPivot")->getComponent<PlayerAttack>(); }
  float px() { return player_->transform().position().x; }
  /// Saves the frame as `name` (plus the suffix) and prints where.
  void shot(const std::string& name) { pt_->shot(name + suffix_); }
  /// Frames of 1/60 s for `s` seconds.
  void play(double s) { pt_->play(s); }
  /// Frames until `done` holds, at most `s` seconds; whether it held.
  bool playUntil(const std::function<bool()>& done, double s) { return pt_->playUntil(done, s); }
  /// A finger's tap on the centre of an on-screen widget.
  void tap(const std::string& path) { pt_->tap(path); }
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
  std::unique_ptr<qb::test::PlayThrough> pt_;
  std::string suffix_;
};

}  // namespace game::test
