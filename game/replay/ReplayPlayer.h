#pragma once
// Playing a recorded run again: `quillbarrow replay FILE|last [--headless]` and, from inside the
// game, playReplay. Either way the run plays on a scratch data folder seeded with the save and
// preference keys it started from, so the player's own save, preferences and replays are never
// touched. Headless, the command prints the run's summary line and exits 1 with one line when
// the result differs from the recorded one; the file is refused with one line naming it when it
// is damaged or was made by another build. In a window the run plays at its own pace under a
// "REPLAY" marker; Escape (a pad's B or Back, a phone's back) leaves it.
#include <functional>
#include <string>

#include "engine/platform/AppConfig.h"

namespace qb {
class World;
}

namespace game {

/// Handles "replay FILE|last"; the exit code, or -1 when the words are not this command.
int runReplayCommand(const qb::AppConfig& config, const std::string& dataDir);

/// The path of the newest replay in a data folder ("" when there is none).
std::string lastReplay(const std::string& dataDir);

/// Plays a replay inside the running game (the records screen's "watch"): the world switches to
/// the run's start on a scratch folder and, when the run ends or the player leaves, the player's
/// folder is put back and `returnScene` loads. False, with `error` one line naming the file, when
/// the file cannot be played (damaged, another build's, no such file); nothing changes then.
bool playReplay(const std::string& path, std::string* error = nullptr, int returnScene = 0);

/// A replay is playing inside the game.
bool replayPlaying();

/// Adds the run recorder to a world that plays (the app's start): every run is recorded into
/// the data folder. `seed` is the play stream's seed.
void startRecordingRuns(qb::World& world, std::uint64_t seed);
/// Ends the recorder (the program ends): a run in progress is written as ended by quitting.
void stopRecordingRuns(qb::World& world);

}  // namespace game
