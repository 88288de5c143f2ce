#pragma once
// The stage inspector: `quillbarrow dungeon --stage K [--seed N] [--png FILE] [--json]
// [--unmended]` assembles stage K as the game does (the dungeon scene, headless, until the door
// check is over) and prints what was built; level designers run it over many seeds to check a
// new room template. It uses a fresh data folder of its own, so the player's save and
// preferences are never touched.
#include <iosfwd>
#include <string>

#include "engine/platform/AppConfig.h"

namespace game {

/// Runs the inspector; -1 when the words are not "dungeon ...", 2 for bad arguments (one line
/// naming the argument), 1 when the stage could not be assembled or drawn, 0 otherwise.
int runDungeonCommand(const qb::AppConfig& config, std::ostream& out, std::ostream& err);

}  // namespace game
