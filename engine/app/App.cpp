#include "engine/app/App.h"

#include "engine/app/EngineHost.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"

namespace qb {
namespace {

int fail(const std::string& line) {
  std::fprintf(stderr, "quillbarrow: %s\n", line.c_str());
  log::error(line);
  return 1;
}

// Frame pacing for the window: sleep most of the wait, spin the last millisecond.
void paceFrame(std::chrono::steady_clock::time_point start, int fps) {
  using namespace std::chrono;
  const auto target = start + duration_cast<steady_clock::duration>(duration<double>(1.0 / fps));
  auto now = steady_clock::now();
  if (target - now > milliseconds(2)) std::this_thread::sleep_for(target - now - milliseconds(1));
  while (steady_clock::now() < target) std::this_thread::yield();
}

}  // namespace

int runApp(int argc, const char* const* argv, const GameHooks& hooks) {
  AppConfig cfg;
  const std::string err = parseCommandLine(argc, argv, cfg);
  if (!err.empty()) {
    std::fprintf(stderr, "quillbarrow: %s\n%s", err.c_str(), usageText().c_str());
    return 2;
  }
  if (cfg.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }

  const std::string dataDir = dataFolderPath(cfg.dataDir);
  log::setConsole(cfg.log);

  std::vector<std::string> roots = cfg.assetRoots;
  for (auto& r : assets::defaultRoots(argc > 0 ? argv[0] : "")) roots.push_back(r);
  assets::setRoots(roots);

  ComponentRegistry& reg = ComponentRegistry::global();
  EngineHost::registerEngineComponents();
  if (hooks.registerComponents) hooks.registerComponents(reg);

  // Sub-commands run beside a game that may be playing on the same folder: they open no log and
  // touch no file of the folder unless they take the folder themselves.
  if (!cfg.positional.empty()) {
    const int code = hooks.subcommand ? hooks.subcommand(cfg, dataDir) : -1;
    if (code >= 0) return code;
    std::string words;
    for (auto& p : cfg.positional) words += (words.empty() ? "" : " ") + p;
    std::fprintf(stderr, "quillbarrow: unknown command '%s'\n%s", words.c_str(), usageText().c_str());
    return 2;
  }

  if (hooks.requiredAssets) {
    std::vector<std::string> missing;
    for (const std::string& a : hooks.requiredAssets())
      if (assets::resolve(a).empty()) missing.push_back(a);
    if (!missing.empty()) {
      std::string searched;
      for (const auto& r : roots) searched += (searched.empty() ? "" : ", ") + r;
      return fail("the required asset " + missing.front() + " is missing" +
                  (missing.size() > 1 ? " (and " + std::to_string(missing.size() - 1) + " more)" : "") +
                  "; searched " + (searched.empty() ? "no asset folders" : searched) +
                  " (build the 'assets' target, or give --assets DIR)");
    }
  }
  if (!makeFolders(dataDir)) return fail("cannot create the data folder " + dataDir);
  // Held until this function returns, after the last flush of saved files.
  DataFolderLock folderLock;
  std::string lockError;
  switch (folderLock.take(dataDir, &lockError)) {
    case DataFolderLock::Result::Held: break;
    case DataFolderLock::Result::Busy:
      std::fprintf(stderr, "quillbarrow: %s\n", lockError.c_str());
      return 2;
    case DataFolderLock::Result::Failed: return fail(lockError);
  }
  setPersistentDataPath(dataDir);
  log::setFileDebug(cfg.log);
  log::openFile(dataDir + "/quillbarrow.log");
  log::info("quillbarrow starting; data folder ", dataDir);
  // Only the holder of the folder may do this: another copy's temporaries may be in flight.
  if (const int n = removeStaleTempFiles(dataDir)) log::info("removed ", n, " unfinished temporary files");

  try {
    // With no display SDL quietly falls back to drivers that show nothing; say so instead,
    // unless someone asked for such a driver on purpose.
    if (!cfg.headless) {
      InputSystem::applySdlHints();
      if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return fail(std::string("no display could be opened (") + SDL_GetError() + "); run with --headless");
      const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
      const char* asked = SDL_getenv("SDL_VIDEODRIVER");
      if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        SDL_Quit();
        return fail("no display could be opened; run with --headless to play without a window");
      }
    }
    EngineOptions eo;
    eo.headless = cfg.headless;
    eo.dataDir = dataDir;
    eo.devices = !cfg.headless;
    EngineHost host(eo);
    if (!host.ok()) return fail(host.error());
    World& world = host.world();
    InputSystem& input = host.input();
    RenderSystem* render = &host.render();
    world.sceneList().load();

    // Going to the background or losing focus pauses the game and leaves nothing unsaved.
    input.addSdlListener([&](const SDL_Event& e) {
      const bool away = e.type == SDL_APP_WILLENTERBACKGROUND ||
                        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
      const bool back = e.type == SDL_APP_DIDENTERFOREGROUND ||
                        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
      if (away) {
        world.setPaused(true, World::PauseFocus);
        if (!flushPendingFiles()) log::error("some saved files could not be flushed to storage");
      } else if (back) {
        world.setPaused(false, World::PauseFocus);
      }
      if (e.type == SDL_APP_TERMINATING) flushPendingFiles();
    });

    if (!cfg.inputScript.empty()) input.playScript(cfg.inputScript);
    std::uint64_t seed =
        cfg.seed ? *cfg.seed : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (!cfg.seed && input.scriptSeed()) seed = *input.scriptSeed();  // a replay runs its own seed
    world.seed(seed);
    log::info("seed ", seed);
    // Files the run will write are tried now: a run is not played only to lose its output.
    std::string recordError;
    if (!cfg.recordInput.empty() && !input.startRecording(cfg.recordInput, seed, &recordError))
      return fail("--record-input " + cfg.recordInput + ": " + recordError);
    if (!cfg.screenshot.empty()) {
      const std::filesystem::path shot(cfg.screenshot);
      const std::string folder = shot.has_parent_path() ? shot.parent_path().string() : ".";
      std::error_code ec;
      if (std::filesystem::is_directory(shot, ec))
        return fail("--screenshot " + cfg.screenshot + ": that is a folder, not a file name");
      if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
        return fail("--screenshot " + cfg.screenshot + ": the folder " + folder + " does not exist or cannot be written");
    }
    render->setScreenshots(cfg.screenshot, cfg.screenshotEvery);

    if (hooks.started) hooks.started(world);
    world.loadSceneNow(cfg.scene ? *cfg.scene : hooks.defaultScene);

    long long frames = 0;
    auto last = std::chrono::steady_clock::now();
    for (;;) {
      const auto start = std::chrono::steady_clock::now();
      const int fps = AppSettings::get().targetFrameRate == 30 ? 30 : 60;
      float dt = 1.0f / static_cast<float>(fps);
      if (auto scripted = input.scriptedFrameSeconds()) dt = *scripted;
      else if (!cfg.headless) {
        // Real time in a window, but a stall (a dragged window, a debugger) is not replayed.
        dt = std::clamp(std::chrono::duration<float>(start - last).count(), 0.001f, 0.1f);
        if (frames == 0) dt = 1.0f / static_cast<float>(fps);
      }
      last = start;
      world.tick(dt);
      ++frames;
      if (world.quitRequested()) break;
      if (cfg.frames && frames >= *cfg.frames) break;
      if (cfg.seconds && world.time().frameTime >= *cfg.seconds - 1e-9) break;
      if (input.playingScript() && input.scriptEndFrame() && world.time().frameCount >= *input.scriptEndFrame()) break;
      if (!cfg.headless && !AppSettings::get().vSync) paceFrame(start, fps);
    }
    log::info("quillbarrow stopping after ", frames, " frames");
    if (input.recording()) input.stopRecording();
    std::string shotError;
    if (!render->finishScreenshots(&shotError)) log::error(shotError);
    if (!flushPendingFiles()) log::error("some saved files could not be flushed to storage");
    if (!shotError.empty()) {
      std::fprintf(stderr, "quillbarrow: %s\n", shotError.c_str());
      return 1;
    }
  } catch (const DataError& e) {
    return fail(e.what());
  }
  log::closeFile();
  if (!cfg.headless) SDL_Quit();
  return 0;
}

}  // namespace qb
