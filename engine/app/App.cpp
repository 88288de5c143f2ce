#include "engine/app/App.h"

#include "engine/app/EngineHost.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>
#include <vector>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/WebPage.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"

namespace qb {
namespace {

constexpr std::size_t kWorkSamples = 1 << 16;  // frames whose cost is kept (18 minutes at 60 fps)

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

#ifdef __EMSCRIPTEN__
World* g_pageWorld = nullptr;
#endif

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
  if (!makeFolders(dataDir)) return fail("cannot create the data folder " + dataDir);
  setPersistentDataPath(dataDir);
  // A page's data folder is the browser's storage, kept small: its log stays in memory.
  log::openFile(kInBrowser ? std::string("/tmp/quillbarrow.log") : dataDir + "/quillbarrow.log");
  log::setConsole(cfg.log);
  log::info("quillbarrow starting; data folder ", dataDir);
  if (const int n = removeStaleTempFiles(dataDir)) log::info("removed ", n, " unfinished temporary files");

  std::vector<std::string> roots = cfg.assetRoots;
  for (auto& r : assets::defaultRoots(argc > 0 ? argv[0] : "")) roots.push_back(r);
  assets::setRoots(roots);

  ComponentRegistry& reg = ComponentRegistry::global();
  EngineHost::registerEngineComponents();
  if (hooks.registerComponents) hooks.registerComponents(reg);

  if (!cfg.positional.empty()) {
    const int code = hooks.subcommand ? hooks.subcommand(cfg, dataDir) : -1;
    if (code >= 0) return code;
    std::string words;
    for (auto& p : cfg.positional) words += (words.empty() ? "" : " ") + p;
    std::fprintf(stderr, "quillbarrow: unknown command '%s'\n%s", words.c_str(), usageText().c_str());
    return 2;
  }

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
    // On the heap: in a browser the frames run after this function has returned.
    auto host = std::make_unique<EngineHost>(eo);
    if (!host->ok()) return fail(host->error());
    World& world = host->world();
    InputSystem& input = host->input();
    RenderSystem* render = &host->render();
    world.sceneList().load();

    // Going to the background, being hidden (a browser tab) or losing focus pauses the game and
    // leaves nothing unsaved.
    input.addSdlListener([&world](const SDL_Event& e) {
      const bool window = e.type == SDL_WINDOWEVENT;
      const auto we = window ? e.window.event : 0;
      const bool away = e.type == SDL_APP_WILLENTERBACKGROUND ||
                        (window && (we == SDL_WINDOWEVENT_FOCUS_LOST || we == SDL_WINDOWEVENT_HIDDEN));
      const bool back = e.type == SDL_APP_DIDENTERFOREGROUND ||
                        (window && (we == SDL_WINDOWEVENT_FOCUS_GAINED || we == SDL_WINDOWEVENT_SHOWN));
      if (away) {
        world.setPaused(true, World::PauseFocus);
        if (!flushPendingFiles()) log::error("some saved files could not be flushed to storage");
      } else if (back) {
        world.setPaused(false, World::PauseFocus);
      }
      if (e.type == SDL_APP_TERMINATING) flushPendingFiles();
    });

    onPageVisibility([&world](bool hidden) {
      world.setPaused(hidden, World::PauseFocus);
      if (hidden && !flushPendingFiles()) log::error("some saved files could not be flushed to storage");
      if (hidden) syncPageStorage();
    });

    if (!cfg.inputScript.empty()) input.playScript(cfg.inputScript);
    std::uint64_t seed =
        cfg.seed ? *cfg.seed : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (!cfg.seed && input.scriptSeed()) seed = *input.scriptSeed();  // a replay runs its own seed
    world.seed(seed);
    log::info("seed ", seed);
    if (!cfg.recordInput.empty()) input.startRecording(cfg.recordInput, seed);
    render->setScreenshots(cfg.screenshot, cfg.screenshotEvery);

#ifdef __EMSCRIPTEN__
    g_pageWorld = &world;
#endif
    if (hooks.started) hooks.started(world);
    world.loadSceneNow(cfg.scene ? *cfg.scene : hooks.defaultScene);

    struct LoopState {
      long long frames = 0;
      int fps = 0;
      std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
      int exitCode = 0;
      std::vector<float> workMs;  // what each frame cost, for the closing log line
      std::unique_ptr<EngineHost> host;
    };
    auto st = std::make_shared<LoopState>();
    st->host = std::move(host);
    auto frame = [cfg, st, &world = world, &input = input]() -> bool {
      try {
        const auto start = std::chrono::steady_clock::now();
        const int fps = AppSettings::get().targetFrameRate == 30 ? 30 : 60;
        if (fps != st->fps) setFrameLoopRate(st->fps = fps);
        float dt = 1.0f / static_cast<float>(fps);
        if (auto scripted = input.scriptedFrameSeconds()) dt = *scripted;
        else if (!cfg.headless) {
          // Real time in a window, but a stall (a dragged window, a debugger) is not replayed.
          dt = std::min(0.1f, std::chrono::duration<float>(start - st->last).count());
          if (st->frames == 0) dt = 1.0f / static_cast<float>(fps);
        }
        st->last = start;
        world.tick(dt);
        ++st->frames;
        const float workMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (st->workMs.size() < kWorkSamples) st->workMs.push_back(workMs);
        pageFrameDrawn(world.time().frameCount, world.time().frameTime, world.paused(), workMs);
        if (world.quitRequested()) return false;
        if (cfg.frames && st->frames >= *cfg.frames) return false;
        if (cfg.seconds && world.time().frameTime >= *cfg.seconds - 1e-9) return false;
        if (input.playingScript() && input.scriptEndFrame() && world.time().frameCount >= *input.scriptEndFrame())
          return false;
        if (!cfg.headless && !AppSettings::get().vSync && !kInBrowser) paceFrame(start, fps);
        return true;
      } catch (const DataError& e) {
        st->exitCode = fail(e.what());
        return false;
      }
    };
    auto finish = [cfg, st, render, &input = input]() -> int {
      log::info("quillbarrow stopping after ", st->frames, " frames");
      if (!st->workMs.empty()) {
        auto w = st->workMs;
        std::sort(w.begin(), w.end());
        log::info("frame work: median ", w[w.size() / 2], " ms, 95th percentile ", w[w.size() * 95 / 100], " ms over ",
                  w.size(), " frames");
      }
      if (input.recording()) input.stopRecording();
      std::string shotError;
      if (!render->finishScreenshots(&shotError)) log::error(shotError);
      if (!flushPendingFiles()) log::error("some saved files could not be flushed to storage");
      // Objects and modules go before the log and SDL; a page keeps them and its last frame.
      if (!kInBrowser) st->host.reset();
      int code = st->exitCode;
      if (!shotError.empty()) {
        std::fprintf(stderr, "quillbarrow: %s\n", shotError.c_str());
        code = 1;
      }
      if (code == 0) log::closeFile();
      if (!cfg.headless && !kInBrowser) SDL_Quit();
      pageStopped(code);
      return code;
    };
    return runFrameLoop(std::move(frame), std::move(finish));
  } catch (const DataError& e) {
    return fail(e.what());
  }
}

}  // namespace qb
