#include "game/settings/RegisterSettings.h"

#include "game/replay/SavedDataButton.h"

#include "game/runs/RunTimerSetting.h"
#include "game/settings/FlashPrompt.h"
#include "game/settings/GameManager.h"
#include "game/settings/setting.h"
#include "game/settings/setting_button.h"

namespace game {

void registerSettingsComponents(qb::ComponentRegistry& registry) {
  registerGameManager(registry);
  FlashPrompt::registerClass(registry);
  registerSetting(registry);
  registerSettingButton(registry);
  // The settings screen's way to the page's saved-data panel.
  registerSavedDataButton(registry);
  registerRunTimerSetting(registry);  // the settings screen's run timer toggle
}

}  // namespace game
