#pragma once
// Sound table identifiers of what the game adds on top of the world's own sounds: the
// character's actions and hits (effects volume), the music below the hub and its stings (music
// volume). The world's sounds keep the bare numbers their callers name.

namespace game::sound {

inline constexpr int Jump = 44;       ///< the character leaves the ground in a jump
inline constexpr int LandSoft = 45;   ///< lands from a short fall
inline constexpr int LandHard = 46;   ///< lands from a long, fast fall
inline constexpr int Roll = 47;       ///< a dodge roll on the ground starts
inline constexpr int AirBoost = 48;   ///< the rolling boost in the air
inline constexpr int StepStone = 49;  ///< a footstep on stone
inline constexpr int StepWood = 50;   ///< a footstep on wood
inline constexpr int StepGrass = 51;  ///< a footstep on grass
// A melee swing, one per weapon family.
inline constexpr int SwingSword = 52;
inline constexpr int SwingDagger = 53;
inline constexpr int SwingHammer = 54;
inline constexpr int SwingSpear = 55;
inline constexpr int SwingAxe = 56;
inline constexpr int SwingScythe = 57;
inline constexpr int HitEnemy = 58;    ///< a melee blow lands on an enemy
inline constexpr int HitBoss = 59;     ///< a melee blow lands on the boss
inline constexpr int HitChest = 60;    ///< a melee blow lands on a chest
inline constexpr int Hurt = 61;        ///< the character is hurt and lives on
inline constexpr int Dream = 62;       ///< a dream is collected
inline constexpr int GateOpen = 63;    ///< a gate swings open as the character comes near
inline constexpr int PanelOpen = 64;   ///< the upgrade panel opens
inline constexpr int PanelClose = 65;  ///< the upgrade panel closes
inline constexpr int BossRoar = 66;    ///< the boss roars as it levels up
inline constexpr int Heartbeat = 67;   ///< one beat while the character's health is low

// Music below the hub (loops) and its stings (one-shots), on the music volume.
inline constexpr int MusicStages12 = 80;
inline constexpr int MusicStages34 = 81;
inline constexpr int MusicStages56 = 82;
inline constexpr int MusicStage7 = 83;
inline constexpr int MusicBoss = 84;
inline constexpr int StingGate = 85;       ///< a new stage begins past the stage gate
inline constexpr int StingGameOver = 86;   ///< the game-over panel shows
inline constexpr int StingBossDeath = 87;  ///< the boss falls

/// The swing of a melee weapon by its family (the catalogue's chains): hammers 2, 4, 5; swords
/// 7 to 26; spears 39 to 41; battle axes 42 to 44; scythes 45, 46; daggers 47, 48. Any other
/// identifier swings like a sword.
inline constexpr int swingFor(int itemId) {
  if (itemId == 2 || itemId == 4 || itemId == 5) return SwingHammer;
  if (itemId >= 39 && itemId <= 41) return SwingSpear;
  if (itemId >= 42 && itemId <= 44) return SwingAxe;
  if (itemId == 45 || itemId == 46) return SwingScythe;
  if (itemId == 47 || itemId == 48) return SwingDagger;
  return SwingSword;
}

}  // namespace game::sound
