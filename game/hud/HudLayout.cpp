/*
 * Loads the stored controls layout and applies it to the object this component sits on.
 */
#include "game/hud/HudLayout.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "game/hud/ControlsLayout.h"

namespace game {

void HudLayout::Apply() {
  // A world without preferences gets the standard layout.
  const qb::Prefs* prefs = world().prefs();
  applyControlsLayout(gameObject(), prefs ? ControlsLayout::load(*prefs) : ControlsLayout::standardLayout());
}

// Each HUD loads the preferences itself, so a new layout must be saved before this call.
void HudLayout::applyEverywhere(qb::World& world) {
  for (HudLayout* h : world.findObjectsOfType<HudLayout>()) h->Apply();
}

void HudLayout::registerClass(qb::ComponentRegistry& registry) {
  registry.add<HudLayout>("HudLayout").op("Apply", &HudLayout::Apply);
}

}  // namespace game
