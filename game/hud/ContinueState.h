#pragma once
// The continue carried across scenes in the preference key "reward".
namespace game {

/// Settles a continue left outstanding by a run that ended without a second death, so that the
/// next run has its own: "reward" goes back to 0. A promised video (1) is shown first, and only
/// when one is ready: false (nothing changed) while the video is owed and none is ready.
/// `forgive` settles an owed video without showing it (the run is starting and none was ready).
bool settleOutstandingContinue(bool forgive = false);

}  // namespace game
