#pragma once
// The scene's sound table. Other components never touch clips: they name a sound by its
// identifier and ask the live AudioManager to play it (or for its source, to set a pitch first).
// Each entry owns one source, so an entry never sounds twice at once: playing it again restarts
// it. Volumes come from the save record at every play, by group:
//
//   ambient 0..8 -> AmVol, music 9..17 and 80..89 -> MusVol, effects 19..79 and -1 -> EffVol,
//   anything else (18, the character's death) keeps its set-up volume.
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "game/settings/Sound.h"

namespace qb {
class AudioSource;
class ComponentRegistry;
}  // namespace qb

namespace game {

/// The last effect of the table: 19 to 33 for the character's world, 34 to 43 for the bestiary's
/// own voices (casts, bites, snaps, the bulb's charge and burst, leaps, summonings, lava, fuses),
/// 44 and on for the character's own actions and hits (game/settings/SoundIds.h).
inline constexpr int kLastEffect = 79;
/// The music below the hub: 80 to 84 its tracks, 85 and on its stings (SoundIds.h).
inline constexpr int kFirstDeepMusic = 80;
inline constexpr int kLastDeepMusic = 89;

/// Which volume setting a sound identifier follows.
enum class SoundGroup { None, Am, Mus, Eff };

/// The group of an identifier (the same ranges hold for playing and for the three setters).
SoundGroup soundGroup(int id);

class AudioManager : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The live sound table of the current scene.
  static inline qb::SingleInstance<AudioManager> instance;

  /// The table, in data order; lookups take the first entry whose id matches.
  std::vector<Sound> sounds;

  /// Plays the first entry with this identifier at its group's stored volume (nothing for an
  /// unknown identifier). Identifier 19 gets a fresh pitch from 0.8 to 1.2 each time.
  void PlayID(int id);
  /// The source of the first entry with this identifier, or nullptr.
  qb::AudioSource* GetSource(int id);
  /// Volume (0 to 1) of every ambient entry's source, at once.
  void SetVolAm(float vol);
  /// Volume (0 to 1) of every music entry's source, at once.
  void SetVolMus(float vol);
  /// Volume (0 to 1) of every effects entry's source, at once.
  void SetVolEff(float vol);
  /// Stops every entry's source, loops included.
  void StopAllSound();

  /// How many times this table has played `id` (diagnostics: which sounds a run made).
  int playCount(int id) const;

  /// Plays `id` on the live table, if there is one (the hooks of the game's actions).
  static void play(int id);
  /// Plays `id` on the live table at `pitch` (1 as recorded).
  static void playAtPitch(int id, float pitch);

  /// Becomes the instance (or removes its object when one is live) and makes a source per entry.
  void awake() override;

 private:
  Sound* entry(int id);
  void setGroupVolume(SoundGroup group, float vol);
  std::map<int, int> plays_;  // plays by identifier, entries that exist only
};

/// Gives a scene's own source (a cutscene's sound, outside the table) the stored effects volume,
/// as the table's effects get at every play.
void followEffectsVolume(qb::AudioSource& source);

}  // namespace game
