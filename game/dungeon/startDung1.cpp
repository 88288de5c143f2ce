/*
 * The stored stage number picks one stage method, which overwrites the generator's monster weights
 * and, from stage 2 on, its room bounds. This happens in awake, and each write goes through
 * Dungeon1_Template::instance, so the generator must be reachable there by then. The HUD refresh
 * waits for start and is skipped when there is no inventory.
 */
#include "game/dungeon/startDung1.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/dungeon/Dungeon1_Template.h"
#include "game/hud/UI_Inventory.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {

// Entry i is the weight of monster i, and 0 keeps that monster out of the stage.
void setWeights(std::vector<int> w) {
  if (Dungeon1_Template* gen = Dungeon1_Template::instance.get()) gen->monsterListRate = std::move(w);
  else qb::log::error("stage setup: no room generator in the scene");
}

}  // namespace

void startDung1::awake() {
  using prefkeys::get;
  using prefkeys::kStage;
  // Stage 0 shares the setup of stage 1. A value outside 0 to 7, such as the 8 gateDung stores on
  // leaving the last stage, matches no line and leaves the generator as it was.
  if (get(kStage) == 1 || get(kStage) == 0) stage1();
  if (get(kStage) == 2) stage2();
  if (get(kStage) == 3) stage3();
  if (get(kStage) == 4) stage4();
  if (get(kStage) == 5) stage5();
  if (get(kStage) == 6) stage6();
  if (get(kStage) == 7) stage7();
}

void startDung1::start() {
  if (UI_Inventory* inv = UI_Inventory::instance.get()) {
    inv->RefeshNumDreamDung();
    inv->RefreshUi();
  }
}

void startDung1::setMinMaxRoom(int min, int max) {
  // Silent without a generator, since setWeights runs first in each stage and has logged it
  // already.
  if (Dungeon1_Template* gen = Dungeon1_Template::instance.get()) {
    gen->MinNumRoom = min;
    gen->MaxNumRoom = max;
  }
}

void startDung1::stage1() {
  // About one run in eleven holds only monster 0, one in eleven only monster 3.
  const int r = world().random().range(0, 10);
  // The draw has eleven values, 0 to 10, so nine runs in eleven reach the mixed weights below.
  if (r == 0) setWeights({1, 0, 0, 0, 0, 0, 0, 0, 0});
  else if (r == 1) setWeights({0, 0, 0, 1, 0, 0, 0, 0, 0});
  else setWeights({1, 0, 3, 3, 0, 0, 1, 0, 0});
}

void startDung1::stage2() {
  setWeights({1, 0, 2, 3, 0, 0, 2, 2, 0});
  // Allows a budget of 30 to 40, as the upper bound is excluded.
  setMinMaxRoom(30, 41);
}

void startDung1::stage3() {
  setWeights({1, 1, 1, 3, 0, 0, 3, 3, 0});
  setMinMaxRoom(41, 52);
}

void startDung1::stage4() {
  setWeights({1, 2, 1, 3, 1, 0, 2, 2, 0});
  setMinMaxRoom(51, 61);
}

void startDung1::stage5() {
  setWeights({1, 3, 1, 2, 1, 2, 1, 1, 0});
  setMinMaxRoom(51, 61);
}

void startDung1::stage6() {
  // The first stage to give monster 8 a weight.
  setWeights({1, 2, 3, 2, 1, 2, 1, 1, 1});
  setMinMaxRoom(60, 70);
}

void startDung1::stage7() {
  setWeights({0, 2, 1, 1, 2, 1, 1, 2, 1});
  setMinMaxRoom(70, 81);
}

void startDung1::registerClass(qb::ComponentRegistry& registry) {
  registry.add<startDung1>("startDung1")
      .op("stage1", &startDung1::stage1)
      .op("stage2", &startDung1::stage2)
      .op("stage3", &startDung1::stage3)
      .op("stage4", &startDung1::stage4)
      .op("stage5", &startDung1::stage5)
      .op("stage6", &startDung1::stage6)
      .op("stage7", &startDung1::stage7);
}

}  // namespace game
