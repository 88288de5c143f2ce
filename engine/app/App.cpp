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
#include <optional>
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

namespace {

// ---- the command line and sub-commands ----

/// Reads the command line into `cfg`; an exit code when the run ends here (help, a bad line).
std::optional<int> readCommandLine(int argc, const char* const* argv, AppConfig& cfg) {
  const std::string err = parseCommandLine(argc, argv, cfg);
  if (!err.empty()) {
    std::fprintf(stderr, "quillbarrow: %s\n%s", err.c_str(), usageText().c_str());
    return 2;
  }
  if (cfg.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

/// Points the asset look-up at the given folders and the defaults, and registers every class the
/// data may name; the folders searched, in order.
std::vector<std::string> setUpAssetsAndClasses(const AppConfig& cfg, const char* argv0, const GameHooks& hooks) {
  std::vector<std::string> roots = cfg.assetRoots;
  for (auto& r : assets::defaultRoots(argv0 ? argv0 : "")) roots.push_back(r);
  assets::setRoots(roots);
  ComponentRegistry& reg = ComponentRegistry::global();
  EngineHost::registerEngineComponents();
  if (hooks.registerComponents) hooks.registerComponents(reg);
  return roots;
}

/// A sub-command's exit code, or nothing when the line names none. Sub-commands run beside a
/// game that may be playing on the same folder: they open no log and touch no file of the folder
/// unless they take the folder themselves.
std::optional<int> runSubcommand(const AppConfig& cfg, const std::string& dataDir, const GameHooks& hooks) {
  if (cfg.positional.empty()) return std::nullopt;
  const int code = hooks.subcommand ? hooks.subcommand(cfg, dataDir) : -1;
  if (code >= 0) return code;
  std::string words;
  for (auto& p : cfg.positional) words += (words.empty() ? "" : " ") + p;
  std::fprintf(stderr, "quillbarrow: unknown command '%s'\n%s", words.c_str(), usageText().c_str());
  return 2;
}

/// The assets the game cannot start without, then the shipped data; the first problem as one
/// line, or "".
std::string checkStartData(const GameHooks& hooks, const std::vector<std::string>& roots) {
  if (hooks.requiredAssets) {
    std::vector<std::string> missing;
    for (const std::string& a : hooks.requiredAssets())
      if (assets::resolve(a).empty()) missing.push_back(a);
    if (!missing.empty()) {
      std::string searched;
      for (const auto& r : roots) searched += (searched.empty() ? "" : ", ") + r;
      return "the required asset " + missing.front() + " is missing" +
             (missing.size() > 1 ? " (and " + std::to_string(missing.size() - 1) + " more)" : "") + "; searched " +
             (searched.empty() ? "no asset folders" : searched) + " (build the 'assets' target, or give --assets DIR)";
    }
  }
  return hooks.checkData ? hooks.checkData() : std::string();
}

// ---- the data folder ----

/// Creates and takes the data folder (held by `lock` until the loop's end, after the last flush
/// of saved files), then opens the log; an exit code when the folder cannot be had.
std::optional<int> takeDataFolder(const AppConfig& cfg, const std::string& dataDir, DataFolderLock& lock) {
  if (!makeFolders(dataDir)) return fail("cannot create the data folder " + dataDir);
  std::string lockError;
  switch (lock.take(dataDir, &lockError)) {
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
  return std::nullopt;
}

// ---- the platform ----

/// Opens SDL's video for a window; a problem line, or "". With no display SDL quietly falls back
/// to drivers that show nothing; this says so instead, unless such a driver was asked for.
std::string startPlatform(const AppConfig& cfg) {
  if (cfg.headless) return {};
  InputSystem::applySdlHints();
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    return std::string("no display could be opened (") + SDL_GetError() + "); run with --headless";
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
    SDL_Quit();
    return "no display could be opened; run with --headless to play without a window";
  }
  return {};
}

// ---- the host ----

/// Going to the background, being hidden (a browser tab) or losing focus leaves nothing unsaved
/// (the engine's AutoPause holds the world meanwhile).
void flushWhenAway(World& world, InputSystem& input) {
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
}

/// Seeds the play stream (the command line's, a script's own, or the clock's), starts the input
/// script and the recording, and sets up the screenshots; a problem line, or "". Files the run
/// will write are tried now: a run is not played only to lose its output.
std::string setUpRun(const AppConfig& cfg, EngineHost& host, std::uint64_t& seed) {
  InputSystem& input = host.input();
  if (!cfg.inputScript.empty()) input.playScript(cfg.inputScript);
  // A clock seed is kept short (1 to 999999999): the run's seed is shown to be typed again.
  seed = cfg.seed
             ? *cfg.seed
             : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) % 999999999u + 1;
  if (!cfg.seed && input.scriptSeed()) seed = *input.scriptSeed();  // a replay runs its own seed
  host.world().seed(seed);
  log::info("seed ", seed);
  std::string recordError;
  if (!cfg.recordInput.empty() && !input.startRecording(cfg.recordInput, seed, &recordError))
    return "--record-input " + cfg.recordInput + ": " + recordError;
  if (!cfg.screenshot.empty()) {
    const std::filesystem::path shot(cfg.screenshot);
    const std::string folder = shot.has_parent_path() ? shot.parent_path().string() : ".";
    std::error_code ec;
    if (std::filesystem::is_directory(shot, ec))
      return "--screenshot " + cfg.screenshot + ": that is a folder, not a file name";
    if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
      return "--screenshot " + cfg.screenshot + ": the folder " + folder + " does not exist or cannot be written";
  }
  RenderSystem& render = host.render();
  render.setScreenshots(cfg.screenshot, cfg.screenshotEvery);
  // Headless, only the frames whose screenshot is kept are drawn: the rest run at simulation speed.
  render.setDrawOnDemand(cfg.headless);
  return {};
}

// ---- the loop and shutdown ----

/// What the frames share, on the heap with the modules and the folder's lock: in a browser the
/// frames run after runApp has returned.
struct Run {
  AppConfig cfg;
  std::function<int(World&)> stopping;
  RunStats stats;
  FramePacer pacer;
  FrameClock clock;
  long long frames = 0;
  int fps = 0;
  std::chrono::steady_clock::time_point last;
  int exitCode = 0;
  std::unique_ptr<EngineHost> host;
  std::unique_ptr<DataFolderLock> lock;

  World& world() { return host->world(); }

  /// One frame; false when the run ends after it.
  bool frame() {
    World& w = world();
    InputSystem& input = host->input();
    RenderSystem& render = host->render();
    try {
      const auto start = std::chrono::steady_clock::now();
      const int rate = AppSettings::get().targetFrameRate == 30 ? 30 : 60;
      if (rate != fps) setFrameLoopRate(fps = rate);
      float dt = 1.0f / static_cast<float>(rate);
      if (auto scripted = input.scriptedFrameSeconds()) dt = *scripted;
      else if (!cfg.headless && frames > 0) {
        // Real time in a window, in whole target frames; a display faster than the target skips
        // its early frames.
        dt = clock.next(std::chrono::duration<float>(start - last).count(), rate);
      }
      if (dt == 0.0f) {
        last = start;
        if (!kInBrowser) pacer.frameDone(rate, render.vsyncActive() ? refreshHz(nullptr) : 0.0);
        return true;
      }
      if (frames > 0) stats.addInterval(secondsBetween(last, start));
      last = start;
      // The last frame's picture is kept as the screenshot: draw it even when drawing on demand.
      const bool lastFrame =
          (cfg.frames && frames + 1 >= *cfg.frames) ||
          (cfg.seconds && w.time().frameTime + dt >= *cfg.seconds - 1e-9) ||
          (input.playingScript() && input.scriptEndFrame() && w.time().frameCount + 1 >= *input.scriptEndFrame());
      if (lastFrame && !cfg.screenshot.empty()) render.drawNextFrame();
      w.tick(dt);
      ++frames;
      const double work = secondsBetween(start, std::chrono::steady_clock::now());
      if (cfg.stats) stats.addFrame(work, w.lastStepSeconds(), render.lastDrawSeconds(), render.lastPresentSeconds());
      pageFrameDrawn(w.time().frameCount, w.time().frameTime, w.paused(), work * 1000.0, w.currentScene());
      if (w.quitRequested() || g_stopSignal.load()) return false;
      if (cfg.frames && frames >= *cfg.frames) return false;
      if (cfg.seconds && w.time().frameTime >= *cfg.seconds - 1e-9) return false;
      if (input.playingScript() && input.scriptEndFrame() && w.time().frameCount >= *input.scriptEndFrame())
        return false;
      // A page is paced by the browser's animation frames.
      if (!cfg.headless && !kInBrowser) pacer.frameDone(rate, render.vsyncActive() ? refreshHz(nullptr) : 0.0);
      return true;
    } catch (const DataError& e) {
      exitCode = fail(e.what());
      return false;
    }
  }

  /// After the last frame: the game's word, the report, the recording and the screenshot, the
  /// saved files flushed, then everything closed in order; the exit code.
  int finish() {
    World& w = world();
    InputSystem& input = host->input();
    RenderSystem& render = host->render();
    log::info("quillbarrow stopping after ", frames, " frames");
    if (stopping) {
      const int asked = stopping(w);
      if (asked >= 0 && exitCode == 0) exitCode = asked;
    }
    if (cfg.stats) std::fputs(stats.report(w.stateChecksum(), w.time().frameTime).c_str(), stdout);
    if (input.recording()) input.stopRecording();
    // A run that stopped sooner than planned (the game quit, a signal, a stuck bot) ended on a
    // frame that was not drawn: the picture is that frame's state, drawn now.
    if (!cfg.screenshot.empty() && !render.drawingFrame()) {
      render.drawNextFrame();
      w.redraw();
    }
    std::string shotError;
    if (!render.finishScreenshots(&shotError)) log::error(shotError);
    if (!flushPendingFiles()) log::error("some saved files could not be flushed to storage");
    int code = exitCode;
    if (!shotError.empty()) {
      std::fprintf(stderr, "quillbarrow: %s\n", shotError.c_str());
      code = 1;
    }
    // Objects and modules go before the log, the folder and SDL; a page keeps showing its last
    // frame.
    if (!kInBrowser) {
      host.reset();
      lock.reset();
      if (code == 0) log::closeFile();
      if (!cfg.headless) SDL_Quit();
    }
    std::fflush(stdout);
    pageStopped(code);
    return code;
  }
};

}  // namespace

int runApp(int argc, const char* const* argv, const GameHooks& hooks) {
  AppConfig cfg;
  if (auto code = readCommandLine(argc, argv, cfg)) return *code;
  const std::string dataDir = dataFolderPath(cfg.dataDir);
  log::setConsole(cfg.log);
  const std::vector<std::string> roots = setUpAssetsAndClasses(cfg, argc > 0 ? argv[0] : nullptr, hooks);
  if (auto code = runSubcommand(cfg, dataDir, hooks)) return *code;
  if (const std::string problem = checkStartData(hooks, roots); !problem.empty()) return fail(problem);
  auto lock = std::make_unique<DataFolderLock>();
  if (auto code = takeDataFolder(cfg, dataDir, *lock)) return *code;

  try {
    if (const std::string problem = startPlatform(cfg); !problem.empty()) return fail(problem);
    EngineOptions eo;
    eo.headless = cfg.headless;
    eo.dataDir = dataDir;
    eo.devices = !cfg.headless;
    eo.mixHeadlessAudio = false;  // nobody hears a headless run
    eo.ads = cfg.ads;
    auto host = std::make_unique<EngineHost>(eo);
    if (!host->ok()) return fail(host->error());
    World& world = host->world();
    world.sceneList().load();
    flushWhenAway(world, host->input());
    std::uint64_t seed = 0;
    if (const std::string problem = setUpRun(cfg, *host, seed); !problem.empty()) return fail(problem);
#ifdef __EMSCRIPTEN__
    g_pageWorld = &world;
#endif
    auto run = std::make_shared<Run>();
    run->cfg = cfg;
    run->stopping = hooks.stopping;
    if (hooks.started) hooks.started(world);
    if (hooks.configured) hooks.configured(world, cfg, seed);
    g_stopSignal.store(false);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    const auto loadStart = std::chrono::steady_clock::now();
    world.loadSceneNow(cfg.scene ? *cfg.scene : hooks.defaultScene);
    run->stats.setSceneLoad(secondsBetween(loadStart, std::chrono::steady_clock::now()));
    run->stats.setCpuStart(RunStats::processCpuSeconds());
    run->host = std::move(host);
    run->lock = std::move(lock);
    run->last = std::chrono::steady_clock::now();
    return runFrameLoop([run] { return run->frame(); }, [run] { return run->finish(); });
  } catch (const DataError& e) {
    return fail(e.what());
  }
}

}  // namespace qb
