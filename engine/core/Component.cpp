/*
 * Ties a component to its owner object and the world. Delayed calls and routines are passed on to
 * the world with this component as their owner, while clocks and operations are worked out here
 * from the owner's pause setting and the registered class.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace qb {

const std::string& Component::className() const {
  static const std::string unknown = "?";
  return class_ ? class_->name : unknown;
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Outside the world or under an inactive object only the flag changes, and no hook runs.
  if (!owner_ || !owner_->inWorld_ || !owner_->activeInHierarchy()) return;
  if (on) world().activateComponent(*this);
  else if (enabledReported_) {
    // Cleared before onDisable runs, so code called from that hook already finds the disabling
    // reported.
    enabledReported_ = false;
    world().dropHooks(this);
    onDisable();
  }
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && awoken_; }

// Needs an owner in a world: unlike isActiveAndEnabled, neither clock method checks for one.
float Component::frameDelta() const {
  const Time& t = world().time();
  return owner_->runsWhilePaused() ? t.unscaledDeltaTime : t.deltaTime;
}

double Component::frameClock() const {
  const Time& t = world().time();
  return owner_->runsWhilePaused() ? t.uiTime : t.frameTime;
}

void Component::invoke(const std::string& op, float seconds) { world().scheduleInvoke(*this, op, seconds); }
void Component::cancelInvoke(const std::string& op) { world().cancelInvoke(*this, op); }
bool Component::isInvoking(const std::string& op) const { return world().isInvoking(*this, op); }
RoutineId Component::startRoutine(Routine r) { return world().startRoutine(*this, std::move(r)); }
void Component::stopRoutine(RoutineId id) { world().stopRoutine(id); }
void Component::stopAllRoutines() { world().stopRoutines(*this); }

bool Component::callOperation(const std::string& op, const OpArg& arg) {
  // A component of an unregistered class has no operations, so every name ends in the logged
  // error, with "?" as the class.
  const OpInfo* info = class_ ? class_->op(op) : nullptr;
  if (!info) {
    log::error("object '", gameObject().name(), "': component '", className(), "' has no operation '", op, "'");
    return false;
  }
  info->call(*this, arg);
  return true;
}

}  // namespace qb
