/*
 * Turns game moments into haptic pulses. Each moment's function takes its pulse from one settings
 * object, which is read from the JSON file on first use and kept. The functions at the end tie the
 * stored Vibration preference to the haptics service's enabled state.
 */
#include "game/effects/Rumble.h"

#include <string>

#include "engine/core/DataError.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "game/settings/SaveData.h"

namespace game::rumble {

namespace {

constexpr const char* kFile = "settings/haptics.json";
// Seconds of game time between two hurt pulses.
constexpr double kHurtGap = 0.25;

struct Tuning {
  qb::Haptics::Pulse hurt{0.5f, 0.06f}, heavyBlow{0.7f, 0.05f}, death{1.0f, 0.35f}, bossBeaten{1.0f, 0.6f};
  float heavyBlowDamage = 30.0f;
};

// An absent key keeps the built-in pulse, but a key that is present must give both strength and
// seconds in range, or DataError is thrown.
qb::Haptics::Pulse readPulse(const qb::Json& j, const char* key, qb::Haptics::Pulse fallback) {
  if (!j.contains(key)) return fallback;
  const qb::Json& p = j[key];
  auto number = [&](const char* field, float lo, float hi) {
    if (!p.is_object() || !p.contains(field) || !p[field].is_number() || p[field].get<double>() < lo ||
        p[field].get<double>() > hi)
      throw qb::DataError(std::string(kFile) + ": '" + key + "." + field + "' must be a number from " +
                          std::to_string(lo).substr(0, 3) + " to " + std::to_string(hi).substr(0, 3));
    return p[field].get<float>();
  };
  return {number("strength", 0.0f, 1.0f), number("seconds", 0.0f, 1.0f)};
}

// If loading throws, the static stays uninitialized and the next call reads the file again.
const Tuning& tuning() {
  static const Tuning t = [] {
    Tuning out;
    const qb::Json j = qb::loadJsonAsset(kFile, "haptics settings");
    out.hurt = readPulse(j, "hurt", out.hurt);
    out.heavyBlow = readPulse(j, "heavyBlow", out.heavyBlow);
    out.death = readPulse(j, "death", out.death);
    out.bossBeaten = readPulse(j, "bossBeaten", out.bossBeaten);
    if (j.contains("heavyBlowDamage")) {
      if (!j["heavyBlowDamage"].is_number() || j["heavyBlowDamage"].get<double>() < 0.0)
        throw qb::DataError(std::string(kFile) + ": 'heavyBlowDamage' must be a number of health points, 0 or more");
      out.heavyBlowDamage = j["heavyBlowDamage"].get<float>();
    }
    return out;
  }();
  return t;
}

void play(const qb::Haptics::Pulse& p) { qb::Haptics::get().pulse(p.strength, p.seconds); }

}  // namespace

void hurt() {
  // Lava and crowds hurt at every physics step: one pulse per moment of pain, not a buzz.
  static double last = -1e9;
  const qb::World* w = qb::World::current();
  const double now = w ? w->now() : 0.0;
  // A skipped call leaves `last` alone, so steady harm still pulses: hits at 10.0, 10.1 and 10.25
  // s give pulses at 10.0 and 10.25. The first test lets a pulse through when a new world's clock
  // starts below `last`.
  if (now >= last && now - last < kHurtGap) return;
  last = now;
  play(tuning().hurt);
}
void death() { play(tuning().death); }
void meleeLanded(float damage) {
  if (damage >= tuning().heavyBlowDamage) play(tuning().heavyBlow);
}
void blastLanded() { play(tuning().heavyBlow); }
void bossBeaten() { play(tuning().bossBeaten); }
void checkSettings() { tuning(); }

bool settingOn() { return prefkeys::getOr(prefkeys::kVibration, qb::Haptics::get().available() ? 1 : 0) != 0; }

void applySetting() { qb::Haptics::get().setEnabled(settingOn()); }

void storeSetting(bool on) {
  // Nothing is written when the choice equals the current reading, so an absent preference keeps
  // following what the device can do.
  if (settingOn() != on) prefkeys::set(prefkeys::kVibration, on ? 1 : 0);
  qb::Haptics::get().setEnabled(on);
}

}  // namespace game::rumble
