#pragma once
// What the game hands to the engine: its component classes and its sub-commands.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/AppConfig.h"

namespace game {

/// Scene the game opens when no --scene is given.
constexpr int kStartScene = 0;  // the title menu

/// Registers every component class of the game (and the engine's own).
void registerGameComponents(qb::ComponentRegistry& registry);

/// Once the world is up, before the first scene: save-file housekeeping.
void gameStarted(qb::World& world);

/// With the command line and the run's seed: --autoplay puts the bot in the world.
void gameConfigured(qb::World& world, const qb::AppConfig& config, std::uint64_t seed);

/// At the loop's end: the autoplay summary line on standard output; the exit code it asks for
/// (3 for a stuck state, 1 when an error was logged, 0), or -1 without the bot.
int gameStopping(qb::World& world);

/// The built assets the game needs: every atlas and its picture, the sound index and each sound
/// it lists.
std::vector<std::string> requiredAssets();

/// Reads every shipped atlas (kept for play), the sound index and each WAV's layout, and the
/// settings files that are present; the first problem as one line naming the file, or "".
std::string checkShippedData();

/// Runs a sub-command ("save show", "save reset"); -1 when the words are not one.
int runSubcommand(const qb::AppConfig& config, const std::string& dataDir);

}  // namespace game
