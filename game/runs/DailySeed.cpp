#include "game/runs/DailySeed.h"

#include <ctime>

#include "engine/core/Random.h"
#include "game/dungeon/Vosk.h"
#include "game/items/weaponOnPeaLand.h"

namespace game {

namespace {

// SplitMix64's finaliser: every input bit reaches every output bit.
std::uint64_t mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// FNV-1a: a fixed hash of text (std::hash differs between libraries).
std::uint64_t hashText(const std::string& s) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

// Short enough to read aloud and type, far more than enough days and runs.
std::uint64_t readable(std::uint64_t h) { return h % 999999999ull + 1; }

std::string utc(const char* format) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

}  // namespace

std::uint64_t dailySeed(const std::string& date) { return readable(mix(hashText("quillbarrow daily " + date))); }

std::uint64_t stageSeed(std::uint64_t runSeed, int stage) {
  return mix(runSeed ^ mix(static_cast<std::uint64_t>(stage) * 0xD1B54A32D192ED03ull));
}

std::uint64_t laterRunSeed(std::uint64_t sessionSeed, int index) {
  return readable(mix(sessionSeed + mix(static_cast<std::uint64_t>(index))));
}

int dailyStarterWeapon(std::uint64_t seed) {
  qb::Random r(mix(seed ^ 0x5354415254455221ull));
  return Vosk::getRandomNumber(weaponOnPeaLand::kStarterWeapons, r);
}

std::string todayUtc() { return utc("%Y-%m-%d"); }
std::string nowUtcStamp() { return utc("%Y-%m-%dT%H:%M:%SZ"); }

}  // namespace game
