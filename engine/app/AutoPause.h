#pragma once
// Holds the world while the player cannot be playing: the window or app gone to the background,
// hidden or out of focus, and a screen turned to portrait (taller than wide). Each sets its own
// pause reason and lifts it when the cause is gone; a game that wants the player to resume by
// hand opens its pause screen when it sees one of these reasons (the pad unplugged is the input
// module's own reason).
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Subsystem.h"

namespace qb {

class InputSystem;
class World;

class AutoPause : public Subsystem {
 public:
  /// `screenSize` gives the screen's size in pixels each frame.
  AutoPause(World& world, InputSystem& input, std::function<Vec2()> screenSize);
  ~AutoPause() override;
  AutoPause(const AutoPause&) = delete;
  AutoPause& operator=(const AutoPause&) = delete;

  /// Where the screen's size is read (tests give a screen that turns).
  void setScreenSource(std::function<Vec2()> screenSize) { screen_ = std::move(screenSize); }

  void beginFrame() override;

 private:
  World& world_;
  InputSystem& input_;
  std::function<Vec2()> screen_;
  int listener_ = 0;
};

}  // namespace qb
