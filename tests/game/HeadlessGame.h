#pragma once
// The headless game as the game's tests start it: every class registered, the shipped assets, a
// fresh save folder and data folder named after the test, and the scene list loaded. Fixtures
// own the host it returns and add what their test needs (a seed, a scene, a save record).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/DataFolder.h"
#include "game/GameRegistration.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {

/// A started host, or null after failing the test with the host's error. `name` names the test's
/// folders (<name>-save, <name>-data); `width` x `height` screen pixels (0 keeps the host's
/// default); `save`, when given, is written as the save record before the start.
inline std::unique_ptr<qb::EngineHost> startHeadlessGame(const std::string& name, int width = 0, int height = 0,
                                                         const MyPlayerData* save = nullptr) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  registerGameComponents(qb::ComponentRegistry::global());
  qb::setPersistentDataPath(qb::test::makeTempDir(name + "-save"));
  if (save) SaveData::SaveState(*save);
  qb::EngineOptions o;
  o.dataDir = qb::test::makeTempDir(name + "-data");
  if (width > 0) o.width = width;
  if (height > 0) o.height = height;
  auto host = std::make_unique<qb::EngineHost>(o);
  if (!host->ok()) {
    ADD_FAILURE() << "the headless game did not start: " << host->error();
    return nullptr;
  }
  host->world().sceneList().load();
  return host;
}

/// Ends it: the world cleared while the host lives, the host gone, saves finished, and the save
/// folder forgotten so the next test starts clean.
inline void stopHeadlessGame(std::unique_ptr<qb::EngineHost>& host) {
  if (host) host->world().clear();
  host.reset();
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
}

}  // namespace game::test
