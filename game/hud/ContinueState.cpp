/*
 * Clears the stored continue before a run, playing an owed video first unless it is forgiven.
 */
#include "game/hud/ContinueState.h"

#include "game/settings/Advertise.h"
#include "game/settings/SaveData.h"

namespace game {

bool settleOutstandingContinue(bool forgive) {
  const int reward = prefkeys::get(prefkeys::kReward);
  if (reward == prefkeys::kRewardNone) return true;
  if (reward == prefkeys::kRewardVideo && !forgive) {
    Advertise* ad = Advertise::Instance.get();
    if (!ad || !ad->PlayeReWaredVideoAdIsReady()) return false;
    ad->PlayRewaredVideoAd();
  }
  // Any other outstanding value skips the video and is simply cleared here.
  prefkeys::set(prefkeys::kReward, prefkeys::kRewardNone);
  return true;
}

}  // namespace game
