/*
 * Keeps a toggle and the stored run-timer preference in step: enabling or starting reads the
 * preference into the toggle, and Set writes it back.
 */
#include "game/runs/RunTimerSetting.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiToggle.h"
#include "game/runs/RunTracker.h"
#include "game/settings/SaveData.h"

namespace game {

void RunTimerSetting::onEnable() {
  if (auto* t = gameObject().getComponent<qb::UiToggle>()) t->setIsOn(RunTracker::timerShown());
}

void RunTimerSetting::start() { onEnable(); }

void RunTimerSetting::Set(bool on) {
  // A call that repeats the stored choice writes nothing.
  if (RunTracker::timerShown() != on) prefkeys::set(prefkeys::kRunTimer, on ? 1 : 0);
}

void RunTimerSetting::registerClass(qb::ComponentRegistry& registry) {
  registry.add<RunTimerSetting>("RunTimerSetting").op("Set", &RunTimerSetting::Set);
}

}  // namespace game
