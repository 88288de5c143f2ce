#include "engine/app/App.h"

#include "engine/app/EngineHost.h"
#include "engine/app/FramePacer.h"
#include "engine/app/RunStats.h"

#include <SDL.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/WebPage.h"
#include "engine/render/RenderSystem.h"

namespace qb {
namespace {

int fail(const std::string& line) {
  std::fprintf(stderr, "quillbarrow: %s\n", line.c_str());
  log::error(line);
  return 1;
}

double secondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Refresh rate of the window's display, frames per second (60 when the display does not say).
double refreshHz(SDL_Window* w) {
  SDL_DisplayMode mode{};
  const int d = w ? SDL_GetWindowDisplayIndex(w) : 0;
  if (SDL_GetCurrentDisplayMode(d < 0 ? 0 : d, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60.0;
}

#ifdef __EMSCRIPTEN__
World* g_pageWorld = nullptr;
#endif

// SIGINT or SIGTERM asked the loop to stop: it ends after the frame, saving and reporting as at
// the end of time.
std::atomic<bool> g_stopSignal{false};
extern "C" void onStopSignal(int) { g_stopSignal.store(true); }

}  // namespace

#ifdef __EMSCRIPTEN__
// What the page's tests and benchmarks read of the running game: the position of the first
// object with a tag, in world units (axis 0 x, 1 y); NaN when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE double qb_tagged_position(const char* tag, int axis) {
  GameObject* o = g_pageWorld && tag ? g_pageWorld->findWithTag(tag) : nullptr;
  if (!o) return std::numeric_limits<double>::quiet_NaN();
  const Vec3 p = o->transform().position();
  return axis == 0 ? p.x : p.y;
}
#endif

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
                  (missing.size() > 1 ? " (and " + std::to_string(missing.size() - 1) + " more)" : "") + "; searched " +
                  (searched.empty() ? "no asset folders" : searched) +
                  " (build the 'assets' target, or give --assets DIR)");
    }
  }
  if (hooks.checkData) {
    const std::string problem = hooks.checkData();
    if (!problem.empty()) return fail(problem);
  }
  if (!makeFolders(dataDir)) return fail("cannot create the data folder " + dataDir);
  // Held until the loop's end, after the last flush of saved files.
  auto folderLock = std::make_unique<DataFolderLock>();
  std::string lockError;
  switch (folderLock->take(dataDir, &lockError)) {
    case DataFolderLock::Result::Held: break;
    case DataFolderLock::Result::Busy: std::fprintf(stderr, "quillbarrow: %s\n", lockError.c_str()); return 2;
    case DataFolderLock::Result::Failed: return fail(lockError);
  }
  setPersistentDataPath(dataDir);
  log::setFileDebug(cfg.log);
  // A page's data folder is the browser's storage, kept small: its log stays in memory.
  log::openFile(kInBrowser ? std::string("/tmp/quillbarrow.log") : dataDir + "/quillbarrow.log");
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
    eo.mixHeadlessAudio = false;  // nobody hears a headless run
    eo.ads = cfg.ads;
    // On the heap: in a browser the frames run after this function has returned.
    auto host = std::make_unique<EngineHost>(eo);
    if (!host->ok()) return fail(host->error());
    World& world = host->world();
    InputSystem& input = host->input();
    RenderSystem* render = &host->render();
    world.sceneList().load();

    // Going to the background, being hidden (a browser tab) or losing focus leaves nothing
    // unsaved (the engine's AutoPause holds the world meanwhile).
    input.addSdlListener([](const SDL_Event& e) {
      const bool window = e.type == SDL_WINDOWEVENT;
      const auto we = window ? e.window.event : 0;
      const bool away = e.type == SDL_APP_WILLENTERBACKGROUND ||
                        (window && (we == SDL_WINDOWEVENT_FOCUS_LOST || we == SDL_WINDOWEVENT_HIDDEN));
      if (away && !flushPendingFiles()) log::error("some saved files could not be flushed to storage");
      if (e.type == SDL_APP_TERMINATING) flushPendingFiles();
    });

    onPageVisibility([&world](bool hidden) {
      world.setPaused(hidden, World::PauseFocus);
      if (hidden && !flushPendingFiles()) log::error("some saved files could not be flushed to storage");
      if (hidden) syncPageStorage();
    });

    if (!cfg.inputScript.empty()) input.playScript(cfg.inputScript);
    // A clock seed is kept short (1 to 999999999): the run's seed is shown to be typed again.
    std::uint64_t seed =
        cfg.seed
            ? *cfg.seed
            : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) % 999999999u + 1;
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
        return fail("--screenshot " + cfg.screenshot + ": the folder " + folder +
                    " does not exist or cannot be written");
    }
    render->setScreenshots(cfg.screenshot, cfg.screenshotEvery);
    // Headless, only the frames whose screenshot is kept are drawn: the rest run at simulation speed.
    render->setDrawOnDemand(cfg.headless);

#ifdef __EMSCRIPTEN__
    g_pageWorld = &world;
#endif
    // What the frames share, on the heap with the modules and the folder's lock.
    struct LoopState {
      RunStats stats;
      FramePacer pacer;
      FrameClock clock;
      long long frames = 0;
      int fps = 0;
      std::chrono::steady_clock::time_point last;
      int exitCode = 0;
      std::unique_ptr<EngineHost> host;
      std::unique_ptr<DataFolderLock> lock;
    };
    auto st = std::make_shared<LoopState>();
    RunStats& stats = st->stats;
    if (hooks.started) hooks.started(world);
    if (hooks.configured) hooks.configured(world, cfg, seed);
    g_stopSignal.store(false);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    const auto loadStart = std::chrono::steady_clock::now();
    world.loadSceneNow(cfg.scene ? *cfg.scene : hooks.defaultScene);
    stats.setSceneLoad(secondsBetween(loadStart, std::chrono::steady_clock::now()));
    stats.setCpuStart(RunStats::processCpuSeconds());

    st->host = std::move(host);
    st->lock = std::move(folderLock);
    st->last = std::chrono::steady_clock::now();
    auto frame = [cfg, st, render, &world = world, &input = input]() -> bool {
      try {
        const auto start = std::chrono::steady_clock::now();
        const int fps = AppSettings::get().targetFrameRate == 30 ? 30 : 60;
        if (fps != st->fps) setFrameLoopRate(st->fps = fps);
        float dt = 1.0f / static_cast<float>(fps);
        if (auto scripted = input.scriptedFrameSeconds()) dt = *scripted;
        else if (!cfg.headless && st->frames > 0) {
          // Real time in a window, in whole target frames; a display faster than the target
          // skips its early frames.
          dt = st->clock.next(std::chrono::duration<float>(start - st->last).count(), fps);
        }
        if (dt == 0.0f) {
          st->last = start;
          if (!kInBrowser) st->pacer.frameDone(fps, render->vsyncActive() ? refreshHz(nullptr) : 0.0);
          return true;
        }
        if (st->frames > 0) st->stats.addInterval(secondsBetween(st->last, start));
        st->last = start;
        // The last frame's picture is kept as the screenshot: draw it even when drawing on demand.
        const bool lastFrame =
            (cfg.frames && st->frames + 1 >= *cfg.frames) ||
            (cfg.seconds && world.time().frameTime + dt >= *cfg.seconds - 1e-9) ||
            (input.playingScript() && input.scriptEndFrame() && world.time().frameCount + 1 >= *input.scriptEndFrame());
        if (lastFrame && !cfg.screenshot.empty()) render->drawNextFrame();
        world.tick(dt);
        ++st->frames;
        const double work = secondsBetween(start, std::chrono::steady_clock::now());
        if (cfg.stats)
          st->stats.addFrame(work, world.lastStepSeconds(), render->lastDrawSeconds(), render->lastPresentSeconds());
        pageFrameDrawn(world.time().frameCount, world.time().frameTime, world.paused(), work * 1000.0,
                       world.currentScene());
        if (world.quitRequested() || g_stopSignal.load()) return false;
        if (cfg.frames && st->frames >= *cfg.frames) return false;
        if (cfg.seconds && world.time().frameTime >= *cfg.seconds - 1e-9) return false;
        if (input.playingScript() && input.scriptEndFrame() && world.time().frameCount >= *input.scriptEndFrame())
          return false;
        // A page is paced by the browser's animation frames.
        if (!cfg.headless && !kInBrowser) st->pacer.frameDone(fps, render->vsyncActive() ? refreshHz(nullptr) : 0.0);
        return true;
      } catch (const DataError& e) {
        st->exitCode = fail(e.what());
        return false;
      }
    };
    auto finish = [cfg, st, render, stopping = hooks.stopping, &world = world, &input = input]() -> int {
      log::info("quillbarrow stopping after ", st->frames, " frames");
      if (stopping) {
        const int asked = stopping(world);
        if (asked >= 0 && st->exitCode == 0) st->exitCode = asked;
      }
      if (cfg.stats) std::fputs(st->stats.report(world.stateChecksum(), world.time().frameTime).c_str(), stdout);
      if (input.recording()) input.stopRecording();
      // A run that stopped sooner than planned (the game quit, a signal, a stuck bot) ended on
      // a frame that was not drawn: the picture is that frame's state, drawn now.
      if (!cfg.screenshot.empty() && !render->drawingFrame()) {
        render->drawNextFrame();
        world.redraw();
      }
      std::string shotError;
      if (!render->finishScreenshots(&shotError)) log::error(shotError);
      if (!flushPendingFiles()) log::error("some saved files could not be flushed to storage");
      int code = st->exitCode;
      if (!shotError.empty()) {
        std::fprintf(stderr, "quillbarrow: %s\n", shotError.c_str());
        code = 1;
      }
      // Objects and modules go before the log, the folder and SDL; a page keeps showing its
      // last frame.
      if (!kInBrowser) {
        st->host.reset();
        st->lock.reset();
        if (code == 0) log::closeFile();
        if (!cfg.headless) SDL_Quit();
      }
      std::fflush(stdout);
      pageStopped(code);
      return code;
    };
    return runFrameLoop(std::move(frame), std::move(finish));
  } catch (const DataError& e) {
    return fail(e.what());
  }
}

}  // namespace qb
