#pragma once
// The save record: what outlives a scene and a launch. Nobody keeps one in memory between uses;
// every user loads it through SaveData, changes the fields it owns and saves it back whole.
#include <array>

namespace game {

class MyPlayerData {
  // Declared in file order; the save file lays the fields out in this order.
  bool _passTutorial = false;

 public:
  /// The defaults of a first launch (60 frames a second, jump button shown, volumes 0.5/0/0.5,
  /// resolution scaling 0.8, empty slots, no dreams, tutorial not passed).
  MyPlayerData();
  /// Starts from the defaults, then takes every field of `data`, the three slots one by one.
  MyPlayerData(const MyPlayerData& data);
  MyPlayerData& operator=(const MyPlayerData& data) = default;

  /// The hub's first-visit scene has been played.
  bool passTutorial() const { return _passTutorial; }
  void passTutorial(bool value) { _passTutorial = value; }
  /// Dreams in the bank, spent in the hub.
  int numberOfdream() const { return NumberOfDream; }
  void numberOfdream(int value) { NumberOfDream = value; }
  /// Dreams collected in the current run, spent in the dungeon.
  int tempNumberOfDream() const { return TempNumberOfDream; }
  void tempNumberOfDream(int value) { TempNumberOfDream = value; }

  bool is60FPS = true;                     ///< frame rate 60 (true) or 30 (false)
  bool isFPSdebug = false;                 ///< the frame counter is shown
  bool isJumpButton = true;                ///< the separate on-screen jump button is shown
  std::array<int, 3> MyItemSlot{0, 0, 0};  ///< ItemID in each weapon slot; 0 is an empty slot
  float MusVol = 0.5f;                     ///< music volume, 0 to 1
  float AmVol = 0.0f;                      ///< ambient volume, 0 to 1 (starts silent)
  float EffVol = 0.5f;                     ///< effects volume, 0 to 1
  float QualSet = 0.8f;                    ///< fixed-DPI resolution scaling factor

  friend bool operator==(const MyPlayerData&, const MyPlayerData&) = default;

 private:
  int NumberOfDream = 0;
  int TempNumberOfDream = 0;
};

}  // namespace game
