#pragma once
// The stage inspector: `quillbarrow dungeon --stage K [--seed N | --daily [--date YYYY-MM-DD]]
// [--png FILE] [--json] [--seeds COUNT] [--unmended]` assembles stage K as the game does (the dungeon scene, headless,
// until the door check is over) and prints what was built. With --seeds it assembles COUNT
// stages from seed N on and prints a summary (or one JSON line per stage): level designers run
// it over thousands of seeds to check a new room template. --unmended leaves the door check's
// closing of openings out, to see the stage as it grows by itself. It uses a fresh data folder of its own, so the
// player's save and preferences are never touched.
#include <iosfwd>
#include <string>

#include "engine/platform/AppConfig.h"

namespace game {

/// Runs the inspector; -1 when the words are not "dungeon ...", 2 for bad arguments (one line
/// naming the argument), 1 when the stage could not be assembled or drawn, 0 otherwise.
int runDungeonCommand(const qb::AppConfig& config, std::ostream& out, std::ostream& err);

}  // namespace game
