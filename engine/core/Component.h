#pragma once
// Base of every behaviour on a scene object. The engine calls the hooks at fixed points of the
// frame (see World::tick for the order).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace qb {

class Collider;
class World;
struct ClassInfo;
struct OpInfo;

class Component : public Lifetime {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  World& world() const { return owner_->world(); }
  /// The registered class, or nullptr for a class never registered.
  const ClassInfo* classInfo() const { return class_; }
  /// Registered class name, or "?" for an unregistered class.
  const std::string& className() const;

  /// A disabled component gets no frame, physics-step or GUI calls.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  /// Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  /// Its place in the order the world took things in (objects and components share the count,
  /// from 1): a later one has a higher number. Lets a watcher take up only what is new.
  std::uint64_t serial() const { return serial_; }

  /// This frame's duration on the component's clock, seconds: real time on objects that run
  /// while the world is paused (menus), game time on every other.
  float frameDelta() const;
  /// The time of this frame on the same clock, seconds.
  double frameClock() const;

  /// Runs the registered operation `op` of this component `seconds` of game time from now (of
  /// real time on an object that runs while paused).
  /// Several pending calls of one name are independent; all end with the object.
  void invoke(const std::string& op, float seconds);
  /// Cancels every pending call of one operation (all when `op` is empty).
  void cancelInvoke(const std::string& op = "");
  /// Whether a call of `op` is pending.
  bool isInvoking(const std::string& op) const;
  /// Starts a timed routine owned by this component; its first step has already run.
  RoutineId startRoutine(Routine r);
  /// Ends one routine of this component.
  void stopRoutine(RoutineId id);
  /// Ends every routine of this component.
  void stopAllRoutines();
  /// Calls a registered operation of this component at once; false when the name is unknown.
  bool callOperation(const std::string& op, const OpArg& arg = {});

  // Hooks the engine calls.
  /// At creation (inside the create call), once the object is active.
  virtual void awake() {}
  /// Once, before the first every-frame call (and before the first physics-step call).
  virtual void start() {}
  /// Every frame.
  virtual void update() { idleHooks_ |= kIdleUpdate; }
  /// Every fixed physics step, before the world step.
  virtual void fixedUpdate() { idleHooks_ |= kIdleFixedUpdate; }
  /// Another collider entered one of this object's trigger areas (or this object's collider
  /// entered another's trigger).
  virtual void onTriggerEnter(Collider&) { idleHooks_ |= kIdleTriggerEnter; }
  /// Every physics step while the pair overlaps.
  virtual void onTriggerStay(Collider&) { idleHooks_ |= kIdleTriggerStay; }
  /// The pair stopped overlapping, or one side was removed, deactivated, disabled or made solid.
  virtual void onTriggerExit(Collider&) { idleHooks_ |= kIdleTriggerExit; }
  /// False once this component's class showed it leaves a trigger report empty (0 enter,
  /// 1 stay, 2 leave): the physics module then skips the call.
  bool wantsTriggerReport(int kind) const { return !(idleHooks_ & (kIdleTriggerEnter << kind)); }
  /// The player tapped (or clicked) one of this object's colliders.
  virtual void onTapped() {}
  /// Immediate-mode GUI pass, every frame after rendering.
  virtual void onGui() { idleHooks_ |= kIdleGui; }
  /// The component became active and enabled.
  virtual void onEnable() {}
  /// The component stops being active and enabled (deactivation, disabling, removal).
  virtual void onDisable() {}
  /// Just before removal.
  virtual void onDestroy() {}
  /// A field was set by name from data (ComponentRegistry), perhaps on a live component.
  virtual void dataChanged() {}

 private:
  friend class GameObject;
  friend class World;
  friend class TreeBuilder;
  GameObject* owner_ = nullptr;
  const ClassInfo* class_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledReported_ = false;  // onEnable sent and onDisable not yet
  bool destroyPending_ = false;
  size_t worldSlot_ = 0;
  std::uint64_t serial_ = 0;
  // The world calls a hook only for classes that fill it in: the empty base hooks mark themselves
  // here on their first call, and the world then drops the component from that hook's list.
  enum : unsigned char {
    kIdleUpdate = 1,
    kIdleFixedUpdate = 2,
    kIdleGui = 4,
    kIdleTriggerEnter = 8,
    kIdleTriggerStay = 16,
    kIdleTriggerExit = 32
  };
  unsigned char idleHooks_ = 0;
  static constexpr size_t kUnlisted = static_cast<size_t>(-1);
  size_t hookSlot_[3] = {kUnlisted, kUnlisted, kUnlisted};  // place in each of the world's hook lists
  struct InvokeState {
    const OpInfo* op;
    std::uint64_t gen;
    int pending;
  };
  std::vector<InvokeState> invokeState_;  // per operation: cancel generation, pending count
  std::vector<RoutineId> routineIds_;     // routines this component started (may hold ended ids)
};

}  // namespace qb
