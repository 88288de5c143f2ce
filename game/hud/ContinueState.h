#pragma once
// The continue carried across scenes in the preference key "reward".
namespace game {

/// Settles a continue left outstanding by a run that ended without a second death: a promised
/// video (1) is shown now, and "reward" goes back to 0 so that the next run has its continue.
void settleOutstandingContinue();

}  // namespace game
