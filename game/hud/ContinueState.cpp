/*
 * Acts on the stored reward once: none returns early, a promised video is requested, and any other
 * value is simply cleared.
 */
#include "game/hud/ContinueState.h"

#include "game/settings/Advertise.h"
#include "game/settings/SaveData.h"

namespace game {

void settleOutstandingContinue() {
  const int reward = prefkeys::get(prefkeys::kReward);
  if (reward == prefkeys::kRewardNone) return;
  if (reward == prefkeys::kRewardVideo)
    if (Advertise* ad = Advertise::Instance.get()) ad->PlayRewaredVideoAd();
  prefkeys::set(prefkeys::kReward, prefkeys::kRewardNone);
}

}  // namespace game
