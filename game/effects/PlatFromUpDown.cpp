/*
 * Polls the joystick at each physics step; a push down turns the effector by 180 degrees and
 * starts a timed routine that turns it back, with beingHandled keeping a second drop from starting
 * meanwhile.
 */
#include "game/effects/PlatFromUpDown.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/PlatformEffector.h"
#include "engine/ui/OnScreenJoystick.h"

namespace game {

void PlatFromUpDown::start() {
  effector2D = qb::Handle<qb::PlatformEffector>(gameObject().getComponent<qb::PlatformEffector>());
  if (!effector2D)
    qb::log::warn("PlatFromUpDown on '", gameObject().name(), "' finds no PlatformEffector on its object");
}

void PlatFromUpDown::fixedUpdate() {
  qb::OnScreenJoystick* stick = joystick.get();
  qb::PlatformEffector* effector = effector2D.get();
  if (!stick || !effector) return;
  if (stick->vertical() <= kDownThreshold && !beingHandled) {
    effector->rotationalOffset = 180.0f;
    startRoutine(HandleIt());
  }
}

qb::Routine PlatFromUpDown::HandleIt() {
  beingHandled = true;
  co_await qb::wait(kDropSeconds);
  // The handle is read again because the effector may have gone during the wait; the flag is
  // cleared either way.
  if (qb::PlatformEffector* effector = effector2D.get()) effector->rotationalOffset = 0.0f;
  beingHandled = false;
}

void PlatFromUpDown::registerClass(qb::ComponentRegistry& registry) {
  registry.add<PlatFromUpDown>("PlatFromUpDown").field("joystick", &PlatFromUpDown::joystick);
}

}  // namespace game
