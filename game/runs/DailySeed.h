#pragma once
// Seeds of runs and days. A daily run's seed comes from its day alone, so everyone playing that
// day meets the same dungeon; each stage of a seeded run starts its play stream from the run's
// seed and the stage number, so a stage is the same however the stages before it were played.
// Only the date comes from the wall clock, and only to pick a seed and stamp the history.
#include <cstdint>
#include <string>

namespace game {

/// The seed of the daily run of `date` (YYYY-MM-DD), 1 to 999999999: stable across builds and
/// platforms.
std::uint64_t dailySeed(const std::string& date);
/// The play stream's seed for stage `stage` (1 to 7, 8 for the boss) of the run seeded `runSeed`.
std::uint64_t stageSeed(std::uint64_t runSeed, int stage);
/// The seed of the session's run number `index` (1 on; run 0 takes the session's own seed),
/// 1 to 999999999.
std::uint64_t laterRunSeed(std::uint64_t sessionSeed, int index);
/// The starter weapon of a daily run seeded `seed` (one of the hub's starter weapons).
int dailyStarterWeapon(std::uint64_t seed);
/// Today in UTC, YYYY-MM-DD.
std::string todayUtc();
/// Now in UTC, ISO seconds ("2027-01-05T06:03:09Z").
std::string nowUtcStamp();

}  // namespace game
