/*
 * Builds the world and its engine modules, wires them together and takes them down again. The
 * constructor makes preferences, world and renderer first, then the modules that refer to them,
 * and registers the modules with the world only once all exist. If the renderer cannot be made it
 * returns early without setting ok_, leaving the reason in error_, so callers check ok() before
 * using any module.
 */
#include "engine/app/EngineHost.h"

#include <SDL.h>

#include "engine/anim/RegisterAnim.h"
#include "engine/app/AutoPause.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RegisterAudio.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/RegisterInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/platform/AdService.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/tiled/RegisterTiled.h"
#include "engine/ui/RegisterUi.h"
#include "engine/ui/RenderUiBackend.h"
#include "engine/ui/UiSystem.h"

namespace qb {

// Saved files are written without waiting for storage; they are flushed whenever a scene
// changes (and at quit and when the app goes to the background).
struct EngineHost::Flusher : Subsystem {
  void sceneUnloading() override {
    if (!flushPendingFiles()) log::error("some saved files could not be flushed to storage");
  }
};

// Fills the global registry and needs no host: runApp calls it before sub-commands and data
// checks, when no world exists yet.
void EngineHost::registerEngineComponents() {
  ComponentRegistry& reg = ComponentRegistry::global();
  registerPhysicsComponents(reg);
  registerRenderComponents(reg);
  registerInputComponents(reg);
  registerUiComponents(reg);
  registerAudioComponents(reg);
  registerAnimComponents(reg);
  registerTiledComponents(reg);
}

EngineHost::EngineHost(const EngineOptions& o) {
  if (!o.dataDir.empty()) makeFolders(o.dataDir);
  // With no data folder, preferences use the current directory, while the world keeps the empty
  // path and the player's bindings are not loaded.
  prefs_ = std::make_unique<Prefs>(o.dataDir.empty() ? std::string(".") : o.dataDir);
  world_ = std::make_unique<World>();
  world_->setPrefs(prefs_.get());
  world_->setDataDir(o.dataDir);

  InputSystem::applySdlHints();
  RenderOptions ropt;
  ropt.headless = o.headless;
  ropt.width = o.width;
  ropt.height = o.height;
  render_ = RenderSystem::create(*world_, ropt, &error_);
  if (!render_) return;

  // Module order is frame order: input, then the UI that reads it, physics (which also sets
  // the interpolated poses before drawing), audio, and drawing last.
  input_ = std::make_unique<InputSystem>(*world_);
  if (o.devices) input_->enableDevices();
  if (!o.dataDir.empty()) input_->setBindings(Bindings::loadForPlayer(o.dataDir));
  ui_ = std::make_unique<UiSystem>(*world_, *input_);
  ui_->setBackend(std::make_unique<RenderUiBackend>(*render_));
  physics_ = std::make_unique<PhysicsWorld>(*world_);
  physics_->loadSettings();
  AudioConfig acfg = AudioSystem::loadConfig();
  // Headless overrides the loaded mode: runApp leaves mixHeadlessAudio false, so its headless runs
  // get Silent. A windowed run keeps the configured mode.
  if (o.headless) acfg.mode = o.mixHeadlessAudio ? AudioMode::Loopback : AudioMode::Silent;
  audio_ = std::make_unique<AudioSystem>(*world_, acfg);
  AdMode adMode = AdMode::House;
  if (!parseAdMode(o.ads, adMode)) log::error("unknown ad mode '", o.ads, "'; house videos play");
  ads_ = std::make_unique<HouseAds>(*world_, adMode, HouseAds::loadSettings());
  flusher_ = std::make_unique<Flusher>();
  RenderSystem* render = render_.get();
  // The lambda holds a bare renderer pointer, so autoPause_ has to go before render_.
  autoPause_ = std::make_unique<AutoPause>(*world_, *input_, [render] { return render->screenSize(); });
  world_->addSubsystem(autoPause_.get());
  world_->addSubsystem(input_.get());
  world_->addSubsystem(ui_.get());
  world_->addSubsystem(physics_.get());
  world_->addSubsystem(audio_.get());
  world_->addSubsystem(render_.get());
  world_->addSubsystem(ads_.get());
  world_->addSubsystem(flusher_.get());
  ok_ = true;
}

EngineHost::~EngineHost() {
  // Objects go before the modules they use, and the modules before the world.
  if (world_) world_->clear();
  if (world_) {
    // After a failed renderer these are all null, hence the check on each.
    for (Subsystem* s : std::initializer_list<Subsystem*>{flusher_.get(), ads_.get(), render_.get(), audio_.get(),
                                                          physics_.get(), ui_.get(), input_.get(), autoPause_.get()})
      if (s) world_->removeSubsystem(s);
  }
  flusher_.reset();
  // Must precede input_, since its destructor takes its listener off the input module.
  autoPause_.reset();
  ads_.reset();
  audio_.reset();
  physics_.reset();
  ui_.reset();
  input_.reset();
  // Follows ui_, whose backend was built on a reference to the renderer.
  render_.reset();
  // prefs_ is left to member destruction, after this body, because the world was given a raw
  // pointer to it.
  world_.reset();
}

}  // namespace qb
