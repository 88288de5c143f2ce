#pragma once
// The sound index the game reads: which file plays for each identifier, and what it is for.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/synth/Sound.h"

namespace qb::synth {

/// Lowest and highest identifier a table may carry.
constexpr int kFirstId = -1;
constexpr int kLastId = 89;

/// A run of identifiers, both ends included.
struct IdRange {
  int first;
  int last;
};
/// The identifiers the game plays, each of which needs exactly one table: -1 to 43 the world's
/// sounds, 44 to 67 the character's own actions and its hits, 80 to 84 the music below the hub
/// and 85 to 87 its stings.
inline constexpr IdRange kPlayedIds[] = {{-1, 67}, {80, 87}};
/// Whether the game plays this identifier.
bool isPlayedId(int id);
/// Shortest music track or ambient loop, seconds: shorter ones repeat too audibly.
constexpr double kMinLoopSeconds = 30.0;

/// Which kind of sound an identifier stands for: 0 to 8 ambience, 9 to 17 and 80 to 84 music,
/// else effects (the stings 85 to 89 are one-shots, though the game plays them as music).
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
