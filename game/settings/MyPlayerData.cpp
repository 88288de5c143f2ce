/*
 * Copies a save record one field at a time over the defaults.
 */
#include "game/settings/MyPlayerData.h"

#include <cstddef>

namespace game {

MyPlayerData::MyPlayerData() = default;

// A field added to the class keeps its default in copies until it is listed here.
MyPlayerData::MyPlayerData(const MyPlayerData& data) : MyPlayerData() {
  _passTutorial = data._passTutorial;
  is60FPS = data.is60FPS;
  isFPSdebug = data.isFPSdebug;
  isJumpButton = data.isJumpButton;
  for (std::size_t k = 0; k < MyItemSlot.size(); ++k) MyItemSlot[k] = data.MyItemSlot[k];
  MusVol = data.MusVol;
  AmVol = data.AmVol;
  EffVol = data.EffVol;
  QualSet = data.QualSet;
  NumberOfDream = data.NumberOfDream;
  TempNumberOfDream = data.TempNumberOfDream;
}

}  // namespace game
