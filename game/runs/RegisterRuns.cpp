#include "game/runs/RegisterRuns.h"

#include "game/runs/RecordsScreen.h"
#include "game/runs/RunSeedLabel.h"
#include "game/runs/RunTimerSetting.h"
#include "game/runs/RunTracker.h"

namespace game {

void registerRunsComponents(qb::ComponentRegistry& registry) {
  registerRunTracker(registry);
  registerRunSeedLabel(registry);
  registerRecordsScreen(registry);
  registerRunTimerSetting(registry);
}

}  // namespace game
