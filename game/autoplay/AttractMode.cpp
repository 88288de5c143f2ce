/*
 * Lends the world to an autoplay bot while the menu is idle and takes it back on real input. An
 * SDL listener only raises touched_; update consumes that flag once a frame to stop the demo or
 * restart the idle clock. startDemo remembers the player's data path and prefs pointer before
 * swapping in scratch ones, and stopDemo reverses the swap, so the two must stay paired.
 */
#include "game/autoplay/AttractMode.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/settings/SaveData.h"

namespace game {

AttractMode::AttractMode() = default;
AttractMode::~AttractMode() = default;

void AttractMode::awake() {
  Instance.set(this);
  if (auto* in = world().subsystem<qb::InputSystem>()) {
    listener_ = in->addSdlListener([this](const SDL_Event& e) {
      switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
        case SDL_CONTROLLERBUTTONDOWN: touched_ = true; break;
        default: break;
      }
    });
  }
}

void AttractMode::onDestroy() {
  // Destruction in mid-demo must still give the player's folder and prefs back.
  if (demo_) stopDemo();
  if (auto* in = world().subsystem<qb::InputSystem>(); in && listener_) in->removeSdlListener(listener_);
}

void AttractMode::update() {
  const double now = world().time().frameTime;
  const bool touched = touched_;
  touched_ = false;
  if (demo_) {
    if (touched) stopDemo();
    return;
  }
  // Only unbroken menu time counts: with idleSince_ at 5.0 the demo starts at 25.0.
  if (touched || world().currentScene() != kMenuScene || world().sceneLoadPending()) {
    idleSince_ = now;
    return;
  }
  if (now - idleSince_ >= kIdleSeconds) startDemo();
}

void AttractMode::startDemo() {
  // A fresh scratch folder: the demo starts as a new player would.
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec) / "quillbarrow-demo-XXXXXX";
  std::string tmpl = base.string();
  // mkdtemp writes the unique name into tmpl itself. On failure the idle clock restarts, so the
  // next try comes 20 seconds later and not on the next frame.
  if (ec || !mkdtemp(tmpl.data())) {
    qb::log::warn("attract mode: no scratch folder for the demo; staying on the menu");
    idleSince_ = world().time().frameTime;
    return;
  }
  // The player's pending writes must finish while the data path still names the player's folder.
  SaveData::waitForSaves();
  qb::flushPendingFiles();
  scratch_ = tmpl;
  playerFolder_ = qb::persistentDataPath();
  playerPrefs_ = world().prefs();
  qb::setPersistentDataPath(scratch_);
  demoPrefs_ = std::make_unique<qb::Prefs>(scratch_);
  world().setPrefs(demoPrefs_.get());
  AutoplayBot& bot = gameObject().addComponent<AutoplayBot>();
  bot.setSeed(static_cast<std::uint64_t>(world().time().frameCount) + 1);
  bot.quitWhenStuck = false;
  demo_ = true;
  qb::log::info("attract mode: demo started on ", scratch_);
  world().loadScene(kMenuScene);
}

void AttractMode::stopDemo() {
  demo_ = false;
  if (AutoplayBot* bot = gameObject().getComponent<AutoplayBot>()) world().destroy(bot);
  // The demo's last saves land in its own folder before the player's is put back.
  SaveData::waitForSaves();
  qb::flushPendingFiles();
  qb::setPersistentDataPath(playerFolder_);
  world().setPrefs(playerPrefs_);
  // Freed only after the world has its old pointer back, as it was given a raw pointer to these
  // prefs.
  demoPrefs_.reset();
  std::error_code ec;
  std::filesystem::remove_all(scratch_, ec);
  scratch_.clear();
  idleSince_ = world().time().frameTime;
  qb::log::info("attract mode: demo ended by the player");
  world().loadScene(kMenuScene);
}

void AttractMode::registerClass(qb::ComponentRegistry& registry) { registry.add<AttractMode>("AttractMode"); }

}  // namespace game
