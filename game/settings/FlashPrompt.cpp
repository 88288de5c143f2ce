/*
 * Keeps two marks: the stored kFlashesAsked, which outlives the scene, and showing_, true only
 * while the question is open. Both buttons close it through answered, and onDestroy covers the
 * case where neither was pressed.
 */
#include "game/settings/FlashPrompt.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/settings/GameManager.h"
#include "game/settings/SaveData.h"

namespace game {

void FlashPrompt::start() {
  showing_ = prefkeys::get(prefkeys::kFlashesAsked) == 0;
  if (!showing_) gameObject().setActive(false);
}

void FlashPrompt::Reduce() {
  // Stored first, so the choice is kept even when no GameManager is live to be told.
  prefkeys::set(prefkeys::kFewerFlashes, 1);
  if (GameManager* gm = GameManager::instance.get()) gm->EnableFewerFlashes(true);
  answered();
}

void FlashPrompt::Keep() { answered(); }

void FlashPrompt::answered() {
  if (showing_) prefkeys::set(prefkeys::kFlashesAsked, 1);
  // Cleared so that the later onDestroy does not store the mark a second time.
  showing_ = false;
  gameObject().setActive(false);
}

void FlashPrompt::onDestroy() {
  // Left unanswered (the title was left): asked all the same.
  if (showing_) prefkeys::set(prefkeys::kFlashesAsked, 1);
  showing_ = false;
}

void FlashPrompt::registerClass(qb::ComponentRegistry& r) {
  r.add<FlashPrompt>("FlashPrompt").op("Reduce", &FlashPrompt::Reduce).op("Keep", &FlashPrompt::Keep);
}

}  // namespace game
