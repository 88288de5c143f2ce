/*
 * Writes the label once, in start, so a stage stored later shows only when a new instance starts.
 */
#include "game/dungeon/startTextStage.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UiText.h"
#include "game/settings/SaveData.h"

namespace game {

void startTextStage::start() {
  text = gameObject().getComponent<qb::UiText>();
  // The pointer stays null here, and the label is left out rather than treated as fatal.
  if (!text) {
    qb::log::warn("startTextStage on '", gameObject().name(), "' finds no text label on its object");
    return;
  }
  text->setText("Stage - " + std::to_string(prefkeys::get(prefkeys::kStage)));
}

void startTextStage::registerClass(qb::ComponentRegistry& registry) { registry.add<startTextStage>("startTextStage"); }

}  // namespace game
