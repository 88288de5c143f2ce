#pragma once
// Plays a character's animation state machine (an AnimatorController file) on its object: keeps
// the named parameters, advances the current state's clip every frame, fires clip events,
// takes transitions and shows the current frame on the object's SpriteRenderer.
//
// Order within one frame (the every-frame call): the clip advances by the frame time (times the
// animator's speed, the state's speed and its speed parameter) and the events it passed fire;
// then at most one transition is taken (the new state starts at 0 and its events at 0 fire);
// then the sprite of the current frame is set.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {

class ComponentRegistry;
class SpriteRenderer;

class Animator : public Component {
 public:
  /// Playback rate factor for the whole machine (0 freezes it).
  float speed = 1.0f;

  /// Replaces the controller: parameters return to their defaults, the entry state starts.
  void setController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return ctl_.get(); }

  // Parameters. An unknown name, or a parameter of another type, is logged once and ignored
  // (getters then answer false / 0).
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;
  void setInteger(const std::string& name, int value);
  int getInteger(const std::string& name) const;
  void setFloat(const std::string& name, float value);
  float getFloat(const std::string& name) const;
  /// Sets a trigger; it stays set until a transition that tests it fires, or resetTrigger.
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  bool getTrigger(const std::string& name) const;

  /// Name of the current state ("" without a controller).
  const std::string& currentState() const;
  bool isInState(const std::string& name) const { return currentState() == name; }
  /// Seconds of clip time since the current state began.
  double stateTime() const { return time_; }
  /// Passes of the current clip played since the state began (1 = one pass); seconds for a
  /// state without a clip.
  double normalizedTime() const;
  /// Jumps to a state now, from its start (its events at 0 fire on the next frame). An unknown
  /// name is logged once and ignored.
  void play(const std::string& state);

  /// Registers the class, its fields (controller, speed) and the operations "setTrigger" and
  /// "resetTrigger" (string argument: the trigger's name).
  static void registerClass(ComponentRegistry& registry);

  void awake() override;
  void update() override;

 private:
  enum class Access { Read, Write };
  int param(const std::string& name, AnimParamType type, Access access) const;
  void enter(int state);
  /// Fires the current clip's events in (from, to] seconds (from < 0: from 0 inclusive). False
  /// when an event changed the state or switched the animator off.
  bool fireEvents(double from, double to);
  bool transitionHolds(const AnimTransition& t) const;
  void showFrame();
  SpriteRenderer* renderer();

  AnimatorControllerRef controllerField_;
  std::shared_ptr<const AnimatorController> ctl_;
  std::vector<double> values_;
  int state_ = -1;
  double time_ = 0.0;
  bool entryPending_ = false;
  unsigned gen_ = 0;  // bumped on every state entry
  const SpriteRef* shown_ = nullptr;
  Handle<SpriteRenderer> renderer_;
  bool warnedNoRenderer_ = false;
  mutable bool warnedNoController_ = false;
};

}  // namespace qb
