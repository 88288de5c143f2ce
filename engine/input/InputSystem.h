#pragma once
// The input module: keyboard, mouse and multitouch, gamepads, bindings, scripted and recorded
// input. It reads everything at the start of the frame (beginFrame), so the whole frame, its
// physics steps included, sees one consistent state.
//
// Game keys are read by name ("A", "space", "1"; case does not matter): held, went down, went up.
//   - In frame code (update, start, routines) "down" and "up" are true during the frame in which
//     the input module read the change (and, between frames, until the next frame reads input).
//   - In physics-step code (fixedUpdate, trigger reports) a change is seen by exactly one physics
//     step: the first step that runs after it was read. A frame that runs two steps shows it to
//     the first only; a frame that runs none keeps it for the first step of a later frame.
//   - A key tapped and let go before anything read it still reads held in the frame that read the
//     tap and in the one physics step that takes the press, so a quick tap is never lost.
//
// While a script plays, the devices are ignored and the script's events arrive on their frames.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Subsystem.h"
#include "engine/input/Bindings.h"
#include "engine/input/InputScript.h"

union SDL_Event;
struct _SDL_GameController;

namespace qb {

class World;

/// A finger (or the mouse's left button) on the screen.
struct Finger {
  /// Touch finger id, or InputSystem::kMouseFinger for the mouse.
  std::int64_t id = 0;
  /// Position in screen pixels (x right, y down).
  Vec2 position{0.0f};
  /// Where it went down, screen pixels.
  Vec2 start{0.0f};
  /// Went down this frame.
  bool began = false;
  /// Lifted this frame; it leaves the list at the next frame.
  bool ended = false;
  /// Lifted because the window lost focus: a release that must not click anything.
  bool cancelled = false;
  /// The mouse acting as a finger.
  bool mouse = false;
};

class InputSystem : public Subsystem {
 public:
  /// Finger id of the mouse's left button.
  static constexpr std::int64_t kMouseFinger = -1;
  /// Which kind of device the player used last.
  enum class Device { Touch, KeyboardMouse, Pad };

  explicit InputSystem(World& world);
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  /// The input module of the current world, or nullptr.
  static InputSystem* current();
  World& world() const { return world_; }

  // ---- set-up ----
  /// SDL hints: touch and mouse do not emulate each other. Call before SDL_Init.
  static void applySdlHints();
  /// Reads keyboard, mouse, touch and pads from SDL events each frame (a window is open).
  void enableDevices();
  bool devicesEnabled() const { return devices_; }
  void setBindings(Bindings b);
  const Bindings& bindings() const { return bindings_; }

  // ---- scripted input and recording ----
  /// Plays a script file from frame 0. Throws DataError "file:line: problem".
  void playScript(const std::string& path);
  void playScript(InputScript script);
  bool playingScript() const { return playing_; }
  /// Stops a script: what it held is let go and the devices count again.
  void stopScript();
  /// The seed the script was recorded with.
  std::optional<std::uint64_t> scriptSeed() const { return script_.seed; }
  /// The frame the script's recording stopped at.
  std::optional<long long> scriptEndFrame() const { return script_.endFrame; }
  /// The frame duration the script recorded for the next frame, seconds (the app passes it to
  /// World::tick so a replay runs the same physics steps).
  std::optional<float> scriptedFrameSeconds() const;
  /// Starts writing what is played to `path` with the run's seed. The file is replaced whole
  /// every second and at stopRecording. False (and a logged error) when it cannot be written.
  bool startRecording(const std::string& path, std::uint64_t seed, std::string* error = nullptr);
  /// Writes the end line and the rest of the recording.
  bool stopRecording();
  bool recording() const { return recording_; }
  /// The recording so far (the file's text).
  const std::string& recordingText() const { return recordText_; }
  /// Records an outcome the UI produced this frame (a stick's knob, a button press, a tap, a UI
  /// value). A stick is written only when its value changed.
  void record(const InputEvent& e);
  /// Starts keeping what is played from now on in memory, beside any file recording: the input of
  /// one stretch of play (a run). A capture already going starts afresh.
  void beginCapture();
  /// Ends the capture: its lines (the input file's event lines, no version or seed line).
  std::string endCapture();
  bool capturing() const { return capturing_; }
  /// Game keys held now, by name in name order (a capture's start state).
  std::vector<std::string> heldKeys() const;
  /// Holds game keys as if they were held since before this frame: no "went down" is seen (the
  /// start state of a played-back capture). A script's "key up" lets them go.
  void holdKeys(const std::vector<std::string>& names);
  /// Sets the device used last, as at the start of a played-back capture (nothing is recorded).
  void setLastDevice(Device d) { lastDevice_ = d; }

  // ---- game keys ----
  /// Held now (see the header comment for taps).
  bool keyHeld(std::string_view name);
  /// Went down (frame code: this frame; physics-step code: seen by this step).
  bool keyDown(std::string_view name);
  /// Went up (same rule as keyDown).
  bool keyUp(std::string_view name);

  /// While set, game keys read as up and pad sticks as centred (a menu has the keys); presses
  /// made meanwhile are dropped, so none reaches the game when the menu closes. Actions still
  /// arrive. The UI sets it every frame.
  void setGameKeysBlocked(bool blocked);
  bool gameKeysBlocked() const { return keysBlocked_; }

  // ---- actions and sticks ----
  /// Actions pressed this frame, in order.
  const std::vector<std::string>& actionsPressed() const { return actions_; }
  /// Knob position a pad (or a script) gives a stick this frame, each axis -1 to 1, y up.
  Vec2 deviceStick(const std::string& stick) const;
  /// Whether the stick's aim mouse button is held (bindings "sticks"); the pointer's position.
  bool mouseAiming(const std::string& stick, Vec2* pointer = nullptr) const;
  /// The stick aims with the left mouse button, which is also the mouse's finger: the UI lets
  /// it aim only while no on-screen control holds that finger.
  bool mouseAimUsesFinger(const std::string& stick) const;

  // ---- pointer ----
  /// Fingers on the screen this frame (lifted ones stay one frame with `ended`).
  const std::vector<Finger>& fingers() const { return fingers_; }
  /// Mouse position, screen pixels.
  Vec2 mousePosition() const { return mouse_; }
  /// Size of the screen pointer positions are given in, pixels (the UI sets it from the
  /// renderer; mouse and touch positions are scaled to it).
  void setPointerSpace(Vec2 size) { pointerSpace_ = size; }
  Vec2 pointerSpace() const { return pointerSpace_; }

  // ---- UI events from scripts and tests ----
  /// Button, slider, toggle and tap events of this frame, for the UI to carry out.
  const std::vector<InputEvent>& uiEvents() const { return uiEvents_; }

  // ---- devices ----
  /// On-screen controls are shown: the player last used touch (not a keyboard or a pad).
  bool touchControlsVisible() const { return lastDevice_ == Device::Touch; }
  Device lastDevice() const { return lastDevice_; }
  /// Pads connected.
  int padCount() const { return static_cast<int>(pads_.size()); }
  /// Instance id of the pad that gave input last, -1 when none.
  int padInUse() const { return padInUse_; }
  /// Adds a pad by SDL instance id (SDL opens pads itself; tests attach pads without one).
  void attachPad(int instanceId, _SDL_GameController* controller = nullptr);

  // ---- feeding (tests, tools) ----
  /// Queues a game-level event for the next frame (as a script would give it).
  void feed(const InputEvent& e);
  void pressKey(const std::string& name) { feed({InputEvent::Kind::KeyDown, name, {}}); }
  void releaseKey(const std::string& name) { feed({InputEvent::Kind::KeyUp, name, {}}); }
  void setStick(const std::string& stick, Vec2 v) { feed({InputEvent::Kind::Stick, stick, v}); }
  /// Queues an SDL event for the next frame, handled as if a device sent it.
  void queueSdlEvent(const SDL_Event& e);
  /// Queues a touch finger going down, moving, lifting (screen pixels).
  void fingerDown(std::int64_t id, Vec2 pos);
  void fingerMove(std::int64_t id, Vec2 pos);
  void fingerUp(std::int64_t id);

  // ---- listeners ----
  /// Called at the end of beginFrame, after input was read (the UI routes fingers there).
  int addFrameListener(std::function<void()> fn);
  void removeFrameListener(int id);
  /// Called with every SDL event read (the input module is the one reader of SDL's queue): the
  /// app and the renderer watch window, background and quit events here. Returns an id.
  int addSdlListener(std::function<void(const SDL_Event&)> fn);
  void removeSdlListener(int id);

  // ---- frame hooks ----
  void beginFrame() override;
  void physicsStep(float dt) override;
  void endFrame() override;

 private:
  struct KeyState {
    bool deviceHeld = false;
    bool fedHeld = false;
    bool held = false;
    long long downFrame = -1, upFrame = -1;
    bool downPending = false, upPending = false;
    long long downStep = -1, upStep = -1;
  };
  bool edge(bool& pending, long long& seenStep, long long frame);
  struct Pad {
    int id = -1;
    _SDL_GameController* ctl = nullptr;
    float axes[6] = {0, 0, 0, 0, 0, 0};
    std::set<int> held;  // SDL buttons and the trigger pseudo-buttons
  };
  struct PointerOp {
    enum Kind { Down, Move, Up } kind;
    std::int64_t id;
    Vec2 pos;
    bool mouse;
    bool hasPos;
  };

  KeyState* key(std::string_view name);
  bool keysBlocked_ = false;
  void setKeyHeld(const std::string& name, KeyState& k);
  void refreshKey(const std::string& name);
  enum class Src { Keyboard, Pad, Mouse };
  static const std::vector<int>& sourceList(const Bindings::Sources& s, Src kind);
  void refreshKeysFor(Src kind, int code);
  void pressActionsFor(Src kind, int code);
  void pressAction(const std::string& name);
  void applyEvent(const InputEvent& e);
  void processSdl(const SDL_Event& e);
  void applyPointer(const PointerOp& op);
  void releaseAll();
  void padButton(Pad& p, int button, bool down);
  void usedDevice(Device d);
  void resumeAfterPadPause();
  Pad* pad(int id);
  bool padButtonHeld(int button) const;
  void recordLine(const InputEvent& e);
  void recordPause();
  void flushRecording();
  long long frame() const;
  long long step() const;

  World& world_;
  long long readFrame_ = -1;  // the frame whose input was read last
  Bindings bindings_;
  bool devices_ = false;
  std::map<std::string, KeyState, std::less<>> keys_;
  std::set<int> scancodesHeld_;
  unsigned mouseButtons_ = 0;
  Vec2 mouse_{0.0f};
  Vec2 pointerSpace_{1280.0f, 720.0f};
  std::vector<Finger> fingers_;
  std::vector<std::string> actions_;
  std::map<std::string, Vec2> fedSticks_;
  std::vector<InputEvent> uiEvents_;
  std::vector<Pad> pads_;
  int padInUse_ = -1;
  Device lastDevice_ = Device::Touch;

  std::vector<InputEvent> fed_;
  std::vector<std::unique_ptr<SDL_Event>> queuedSdl_;
  std::vector<PointerOp> queuedPointer_;

  InputScript script_;
  bool playing_ = false;
  size_t scriptPos_ = 0;
  std::optional<float> scriptDt_;

  bool recording_ = false;
  std::string recordPath_;
  std::string recordText_;
  std::map<std::string, Vec2> recordedSticks_;
  std::optional<float> recordedDt_;
  unsigned recordedPause_ = 0;
  unsigned scriptPause_ = 0;
  long long lastFlushFrame_ = 0;

  bool capturing_ = false;
  std::string captureText_;
  std::map<std::string, Vec2> capturedSticks_;
  std::optional<float> capturedDt_;
  unsigned capturedPause_ = 0;

  std::vector<std::pair<int, std::function<void()>>> listeners_;
  std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> sdlListeners_;
  int nextListener_ = 1;
};

}  // namespace qb
