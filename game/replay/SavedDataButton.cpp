#include "game/replay/SavedDataButton.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/WebPage.h"
#include "game/replay/BuildId.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/SavedDataImport.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace game {

void SavedDataButton::onEnable() { qb::pageShowSavedDataButton(true); }
void SavedDataButton::onDisable() { qb::pageShowSavedDataButton(false); }

void SavedDataButton::Open() { qb::pageOpenSavedData(); }

void SavedDataButton::registerClass(qb::ComponentRegistry& registry) {
  registry.add<SavedDataButton>("SavedDataButton").op("Open", &SavedDataButton::Open);
}

}  // namespace game

#ifdef __EMSCRIPTEN__
// What the page's panel calls: where the files are, and the import.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* qb_saved_data_folder() {
  static std::string folder;
  folder = qb::persistentDataPath();
  return folder.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* qb_build_id() { return game::buildId().c_str(); }

EMSCRIPTEN_KEEPALIVE const char* qb_last_replay() {
  static std::string path;
  path = game::lastReplay(qb::persistentDataPath());
  return path.c_str();
}

// Takes in the file the page wrote at `path`; "ok <line>" or "no <line>".
EMSCRIPTEN_KEEPALIVE const char* qb_import_file(const char* path, const char* shownName) {
  static std::string answer;
  const game::ImportResult r =
      game::importSavedFile(path ? path : "", shownName ? shownName : "the file", qb::persistentDataPath());
  qb::log::info("import: ", r.line);
  if (r.ok) {
    qb::flushPendingFiles();
    qb::syncPageStorage();
    // The game starts again from the title with the save taken in.
    if (qb::World* w = qb::World::current(); w && r.save) w->loadScene(0);
  }
  answer = (r.ok ? "ok " : "no ") + r.line;
  return answer.c_str();
}
}
#endif
