#pragma once
// What the game hands to the engine: its component classes and its sub-commands.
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

/// The built assets the game needs: every atlas and its picture, the sound index and each sound
/// it lists.
std::vector<std::string> requiredAssets();

/// Runs a sub-command ("save show", "save reset"); -1 when the words are not one.
int runSubcommand(const qb::AppConfig& config, const std::string& dataDir);

}  // namespace game
