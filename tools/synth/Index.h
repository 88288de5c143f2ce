#pragma once
// The sound index the game reads: which file plays for each identifier, and what it is for.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/synth/Sound.h"

namespace qb::synth {

/// Lowest and highest identifier the game plays.
constexpr int kFirstId = -1;
constexpr int kLastId = 43;
/// Shortest music track or ambient loop, seconds: shorter ones repeat too audibly.
constexpr double kMinLoopSeconds = 30.0;

/// Which kind of sound an identifier stands for: 0 to 8 ambience, 9 to 17 music, else effects.
Kind kindForId(int id);

/// The file name a table renders to: its own name with ".wav" ("enemy_death.snd" ->
/// "enemy_death.wav").
std::string wavNameFor(const std::string& tablePath);

/// Seconds one pass of a loop lasts; 0 for effects.
double loopSeconds(const SoundDef& def);

/// Checks the tables as a set (every identifier once, of the right kind, loops long enough,
/// no two tables writing one file) and builds { "<id>": {"file", "what", "loop"} } in id order.
/// Throws SynthError naming the table and the problem, std::runtime_error for missing ids.
nlohmann::ordered_json buildIndex(const std::vector<SoundDef>& defs);

}  // namespace qb::synth
