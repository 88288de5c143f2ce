#pragma once
// The program: parses the command line, opens the data folder and log, builds the world and its
// engine modules, loads the start scene and runs the frame loop (windowed or headless).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/AppConfig.h"

namespace qb {

class World;

struct GameHooks {
  /// Registers the game's component classes.
  std::function<void(ComponentRegistry&)> registerComponents;
  /// Handles positional sub-commands ("save show"); returns the exit code, or -1 when the
  /// arguments are not a sub-command of the game.
  std::function<int(const AppConfig&, const std::string& dataDir)> subcommand;
  /// Called once the world and its modules are up, before the first scene loads.
  std::function<void(World&)> started;
  /// Called after `started` with the command line and the seed of the play stream (the game
  /// reads its own flags, such as --autoplay).
  std::function<void(World&, const AppConfig&, std::uint64_t seed)> configured;
  /// Called when the frame loop ends (time up, quit, SIGINT or SIGTERM) with the world still
  /// standing; returns the exit code the game asks for, or -1 to leave it to the engine.
  std::function<int(World&)> stopping;
  /// Asset files the game cannot run without (built pictures and sounds); a missing one stops
  /// the start with a message naming it.
  std::function<std::vector<std::string>()> requiredAssets;
  /// Reads the shipped data files whose damage would otherwise only show in play (pictures,
  /// sounds, settings); returns the first problem as one line naming the file, or "".
  std::function<std::string()> checkData;
  /// Scene to start at when --scene is not given.
  int defaultScene = 0;
};

/// Runs the program; returns the process exit code.
int runApp(int argc, const char* const* argv, const GameHooks& hooks);

}  // namespace qb
