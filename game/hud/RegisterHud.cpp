/*
 * Enters the HUD's component classes in the registry by name, with the fields and operations that
 * can be reached by name. Three classes are spelled out here and the rest are handed to their own
 * register functions.
 */
#include "game/hud/RegisterHud.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "game/hud/ControlsEditor.h"
#include "game/hud/FirstSteps.h"
#include "game/hud/HeathBar.h"
#include "game/hud/HudLayout.h"
#include "game/hud/MessBox.h"
#include "game/hud/NumDame.h"
#include "game/hud/PauseScreen.h"
#include "game/hud/ThumbClearance.h"
#include "game/hud/UpdateUI.h"
#include "game/hud/chest.h"
#include "game/hud/clow.h"
#include "game/hud/dream.h"
#include "game/runs/RunSeedLabel.h"

namespace game {

void registerHudComponents(qb::ComponentRegistry& registry) {
  // NumDame::registerClass makes the same entry, so a field or operation added there has to be
  // added here too.
  registry.add<NumDame>("NumDame").field("rb", &NumDame::rb).op("Killme", &NumDame::Killme);
  // `me` is not listed because the box finds its animation itself at creation.
  registry.add<MessBox>("MessBox")
      .field("text", &MessBox::text)
      .field("hiddenOffset", &MessBox::hiddenOffset)
      .op("turnOffShow", &MessBox::turnOffShow)
      .op("slide", &MessBox::slide);
  registry.add<HeathBar>("HeathBar")
      .field("slider", &HeathBar::slider)
      .op("setMaxHealth", &HeathBar::setMaxHealth)
      .op("setHeath", &HeathBar::setHeath);
  registerDreamClass(registry);
  registerChestClass(registry);
  registerUpdateUIClass(registry);
  registerClowClass(registry);
  FirstSteps::registerClass(registry);
  registerPauseScreen(registry);
  registerHudLayout(registry);
  registerThumbClearance(registry);
  ControlsEditor::registerClass(registry);
  registerRunSeedLabel(registry);  // the pause screen's and the game over's seed line
}

}  // namespace game
