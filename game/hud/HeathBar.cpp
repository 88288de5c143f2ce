/*
 * Passes whole health points to a slider as floats, and does nothing while no slider is set.
 */
#include "game/hud/HeathBar.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UiSlider.h"

namespace game {

void HeathBar::setMaxHealth(int health) {
  // The maximum goes first, so the new value is not set against an older, smaller maximum.
  if (qb::UiSlider* s = slider.get()) {
    s->setMaxValue(static_cast<float>(health));
    s->setValue(static_cast<float>(health));
  }
}

void HeathBar::setHeath(int health) {
  if (qb::UiSlider* s = slider.get()) s->setValue(static_cast<float>(health));
}

void HeathBar::registerClass(qb::ComponentRegistry& registry) {
  registry.add<HeathBar>("HeathBar")
      .field("slider", &HeathBar::slider)
      .op("setMaxHealth", &HeathBar::setMaxHealth)
      .op("setHeath", &HeathBar::setHeath);
}

}  // namespace game
