#pragma once
// A world with every engine module wired in frame order: what the app runs, and what scene
// tests use to play a scene headless with scripted input.
#include <memory>
#include <string>

#include "engine/core/World.h"

namespace qb {

class AudioSystem;
class AutoPause;
class HouseAds;
class InputSystem;
class PhysicsWorld;
class Prefs;
class RenderSystem;
class UiSystem;

struct EngineOptions {
  /// No window, no audio device: a software-drawn surface and audio rendered to memory.
  bool headless = true;
  /// Persistent data folder (preferences, player bindings); created if missing.
  std::string dataDir;
  /// Headless: mix the sound into memory in step with the game (tests listen to it). Off, the
  /// sources only keep time, as with no device: a headless app run, which nobody hears.
  bool mixHeadlessAudio = true;
  /// Read keyboard, mouse, touch and pads (windowed runs).
  bool devices = false;
  /// How the built-in house ads behave ("house", "never", "fail"; see --ads).
  std::string ads = "house";
  /// Screen size in pixels; 0 takes it from the render settings.
  int width = 0;
  int height = 0;
};

class EngineHost {
 public:
  /// Builds the world and its modules. Throws DataError when data is bad; `error` (and a null
  /// render module) when no display can be opened: check ok().
  explicit EngineHost(const EngineOptions& options);
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  /// The modules are up (false: error() says why, in one line for the user).
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  World& world() { return *world_; }
  Prefs& prefs() { return *prefs_; }
  InputSystem& input() { return *input_; }
  UiSystem& ui() { return *ui_; }
  PhysicsWorld& physics() { return *physics_; }
  AudioSystem& audio() { return *audio_; }
  RenderSystem& render() { return *render_; }
  HouseAds& ads() { return *ads_; }
  AutoPause& autoPause() { return *autoPause_; }

  /// Registers every engine component class (once per process is enough; repeated calls are
  /// harmless).
  static void registerEngineComponents();

 private:
  struct Flusher;
  bool ok_ = false;
  std::string error_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<World> world_;
  std::unique_ptr<RenderSystem> render_;
  std::unique_ptr<InputSystem> input_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<HouseAds> ads_;
  std::unique_ptr<AutoPause> autoPause_;
  std::unique_ptr<Flusher> flusher_;
};

}  // namespace qb
