#pragma once
// Helpers for scripted play-throughs of whole scenes: frames of 1/60 s, waiting for a condition,
// a finger's tap on an on-screen widget or on a point of the world, and screenshots into a folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiWidget.h"

namespace qb::test {

class PlayThrough {
 public:
  /// Seconds of one frame, and the finger a tap uses.
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr std::int64_t kTapFinger = 9;

  PlayThrough(EngineHost& host, std::string shots) : host_(host), shots_(std::move(shots)) {}

  /// Frames for `s` seconds of game time.
  void play(double s) {
    for (int i = 0; i < static_cast<int>(s * 60.0); ++i) host_.world().tick(kFrame);
  }
  /// Frames until `done` holds, at most `s` seconds; whether it held.
  bool playUntil(const std::function<bool()>& done, double s) {
    for (int i = 0; i < static_cast<int>(s * 60.0); ++i) {
      if (done()) return true;
      host_.world().tick(kFrame);
    }
    return done();
  }
  /// The screen rectangle of a widget by its object path (empty, and a failure, when missing).
  ScreenRect rectOf(const std::string& path) {
    GameObject* go = host_.world().find(path);
    EXPECT_NE(go, nullptr) << path;
    UiWidget* w = go ? go->getComponent<UiWidget>() : nullptr;
    return w ? w->rect() : ScreenRect{};
  }
  /// A finger's tap on the centre of an on-screen widget: down for a frame, then up.
  void tap(const std::string& path) {
    const ScreenRect r = rectOf(path);
    tapAt({r.x + r.w / 2.0f, r.y + r.h / 2.0f});
  }
  /// A finger's tap on a point of the world.
  void tapWorld(const Vec3& at) { tapAt(host_.render().worldToScreen(at)); }
  /// Writes the last frame as `<shots>/<name>.png`.
  void shot(const std::string& name) {
    const std::string p = shots_ + "/" + name + ".png";
    std::string error;
    EXPECT_TRUE(host_.render().saveScreenshot(p, &error)) << error;
    std::printf("screenshot %s\n", p.c_str());
  }

 private:
  void tapAt(Vec2 px) {
    host_.input().fingerDown(kTapFinger, px);
    host_.world().tick(kFrame);
    host_.input().fingerUp(kTapFinger);
    host_.world().tick(kFrame);
  }
  EngineHost& host_;
  std::string shots_;
};

}  // namespace qb::test
