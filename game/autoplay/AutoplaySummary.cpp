/*
 * Turns a run's figures into one line of key=value words and reads such a line back. Writing goes
 * straight through the fields, while reading first gathers the words into a map, so pairs may come
 * in another order, and then converts them key by key. The kill total is never stored: it is
 * summed from the per-kind counts when written and checked against them when read.
 */
#include "game/autoplay/AutoplaySummary.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

namespace game {

int AutoplaySummary::totalKills() const {
  int n = 0;
  for (const auto& [kind, count] : kills) n += count;
  return n;
}

std::string AutoplaySummary::format() const {
  std::ostringstream o;
  char secs[32];
  // Rounding to one decimal loses detail: 12.34 is written as 12.3, so a summary read back can
  // compare unequal to the one written.
  std::snprintf(secs, sizeof secs, "%.1f", seconds);
  o << "seed=" << seed << " seconds=" << secs << " furthest_stage=" << furthestStage
    << " stages_cleared=" << stagesCleared << " deaths=" << deaths << " continues=" << continues
    << " kills=" << totalKills();
  for (const auto& [kind, count] : kills) o << " kills_" << kind << "=" << count;
  o << " dreams_collected=" << dreamsCollected << " dreams_banked=" << dreamsBanked << " weapons_taken=" << weaponsTaken
    << " upgrades=" << upgrades << " scene_loads=" << sceneLoads << " longest_stall=" << longestStall
    << " errors=" << errors << " stuck=" << stuck;
  return o.str();
}

namespace {
template <class T>
bool number(std::string_view v, T& out) {
  // The whole text must be consumed, so "12x", an empty value or a number too large for T fails.
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return ec == std::errc() && end == v.data() + v.size();
}
}  // namespace

std::optional<AutoplaySummary> AutoplaySummary::parse(std::string_view line) {
  AutoplaySummary s;
  std::map<std::string, std::string, std::less<>> pairs;
  std::vector<std::string> order;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\n' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    size_t end = line.find(' ', i);
    if (end == std::string_view::npos) end = line.size();
    std::string_view word = line.substr(i, end - i);
    while (!word.empty() && (word.back() == '\n' || word.back() == '\r')) word.remove_suffix(1);
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    // A repeated key fails the whole line rather than letting one value win.
    if (!pairs.emplace(std::string(word.substr(0, eq)), std::string(word.substr(eq + 1))).second) return std::nullopt;
    i = end;
  }
  auto take = [&](const char* key, auto& out) {
    auto it = pairs.find(key);
    return it != pairs.end() && number(it->second, out);
  };
  int total = 0;
  std::string secs;
  if (auto it = pairs.find("seconds"); it != pairs.end()) secs = it->second;
  char* end = nullptr;
  s.seconds = std::strtod(secs.c_str(), &end);
  // The empty check comes first because strtod also stops at the terminator for an empty string,
  // which would pass as 0.
  if (secs.empty() || *end) return std::nullopt;
  if (!(take("seed", s.seed) && take("furthest_stage", s.furthestStage) && take("stages_cleared", s.stagesCleared) &&
        take("deaths", s.deaths) && take("continues", s.continues) && take("kills", total) &&
        take("dreams_collected", s.dreamsCollected) && take("dreams_banked", s.dreamsBanked) &&
        take("weapons_taken", s.weaponsTaken) && take("upgrades", s.upgrades) && take("scene_loads", s.sceneLoads) &&
        take("longest_stall", s.longestStall) && take("errors", s.errors)))
    return std::nullopt;
  auto stuck = pairs.find("stuck");
  if (stuck == pairs.end() || stuck->second.empty()) return std::nullopt;
  s.stuck = stuck->second;
  for (const auto& [key, value] : pairs) {
    if (key.rfind("kills_", 0) != 0) continue;
    int n = 0;
    // A bare "kills_" has six characters and names no kind, so it is refused.
    if (!number(std::string_view(value), n) || key.size() == 6) return std::nullopt;
    s.kills[key.substr(6)] = n;
  }
  // With kills=5, kills_a=2 and kills_b=3 pass; without the kills_b pair the sum is 2 and the line
  // is refused.
  if (s.totalKills() != total) return std::nullopt;
  return s;
}

}  // namespace game
