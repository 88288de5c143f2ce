/*
 * Passes one registry on to the registration functions of the run tracker and records screen.
 */
#include "game/runs/RegisterRuns.h"

#include "game/runs/RecordsScreen.h"
#include "game/runs/RunTracker.h"

namespace game {

void registerRunsComponents(qb::ComponentRegistry& registry) {
  registerRunTracker(registry);
  registerRecordsScreen(registry);
}

}  // namespace game
