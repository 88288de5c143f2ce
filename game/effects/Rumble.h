#pragma once
// The game's vibrations, by moment: each reads its strength and length from
// settings/haptics.json (read once) and asks the engine's haptics service for a pulse, which the
// player's Vibration setting may silence.
namespace game::rumble {

/// The character takes a blow and lives.
void hurt();
/// The character falls.
void death();
/// A melee swing of `damage` health points lands (a pulse only for a heavy one).
void meleeLanded(float damage);
/// A dynamite blast strikes at least one enemy.
void blastLanded();
/// The boss's health reaches 0.
void bossBeaten();
/// Reads settings/haptics.json now (the start checks it). Throws DataError naming the problem.
void checkSettings();

/// Reads the stored Vibration setting into the haptics service (absent: on where the device
/// can vibrate).
void applySetting();
/// What the Vibration setting reads as now.
bool settingOn();
/// Stores the Vibration setting and applies it.
void storeSetting(bool on);

}  // namespace game::rumble
