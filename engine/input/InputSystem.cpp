/*
 * Gathers input from SDL devices, fed events and scripts into the keys, sticks, fingers and
 * actions the game reads. beginFrame clears the last frame's one-shot data and then applies
 * script, fed, queued pointer and SDL events in that order. Key sources meet in setKeyHeld, which
 * stamps each change for frame code, marks it pending for physics steps and records it.
 * physicsStep closes the pending changes, and endFrame drops them under a pause, settles the pause
 * reasons for the next frame and rewrites the recording now and then. While a script plays,
 * physical keys, buttons, pointers and sticks are ignored.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/core/DataError.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AtomicFile.h"

namespace qb {
namespace {

// Frames between two rewrites of a recording file (about a second at 60 frames a second).
constexpr long long kFlushEveryFrames = 60;
// A pad stick pushed this far counts as the player using the pad.
constexpr float kStickUseThreshold = 0.3f;
// A trigger pulled this far reads as a held button.
constexpr float kTriggerPressed = 0.5f;

// SDL axes run from -32768 to 32767, so the lowest value divides to slightly below -1 and the
// clamp brings it back.
float axisValue(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

InputSystem::InputSystem(World& world) : world_(world), bindings_(Bindings::defaults()) {}

// A recording still running gets its end line and a last write before the controllers are closed.
// Pads attached without a controller have nothing to close.
InputSystem::~InputSystem() {
  if (recording_) stopRecording();
  for (Pad& p : pads_)
    if (p.ctl) SDL_GameControllerClose(p.ctl);
}

// Null when no world is current, so callers must check before use.
InputSystem* InputSystem::current() {
  World* w = World::current();
  return w ? w->subsystem<InputSystem>() : nullptr;
}

void InputSystem::applySdlHints() {
  // A finger is a finger and the mouse is the mouse: the UI treats the mouse as one finger
  // itself, and emulation would report every touch twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

// Hints are set before the controller subsystem starts. Failing to start it only logs a warning:
// devices_ is set all the same, so beginFrame still polls keyboard and mouse.
void InputSystem::enableDevices() {
  applySdlHints();
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::warn("gamepads unavailable: ", SDL_GetError());
  devices_ = true;
}

void InputSystem::setBindings(Bindings b) {
  bindings_ = std::move(b);
  // Each known key is worked out again under the new bindings. One held only through a binding
  // that is gone goes up now, as an ordinary release that is also recorded.
  for (auto& [name, k] : keys_) refreshKey(name);
}

// ---- scripts and recording -------------------------------------------------------------------

void InputSystem::playScript(const std::string& path) {
  // Loading and the name checks come before any state changes, so a script that throws leaves the
  // running input as it was.
  InputScript script = InputScript::load(path);
  // A name the game does not know would be played as nothing at all: a script that silently
  // does something else than it says. Keys are the bound game keys or any keyboard key's name.
  for (const ScriptedInputEvent& s : script.events) {
    const InputEvent& e = s.event;
    auto fail = [&](const std::string& why) {
      throw DataError(path + ":" + std::to_string(s.line) + ": " + why + " '" + shortText(e.name) + "'");
    };
    switch (e.kind) {
      case InputEvent::Kind::KeyDown:
      case InputEvent::Kind::KeyUp:
        // Game keys are looked up in lowercase, the form the bindings are stored in; action and
        // stick names below must match exactly.
        if (!bindings_.keys.count(Bindings::keyName(e.name)) &&
            SDL_GetScancodeFromName(e.name.c_str()) == SDL_SCANCODE_UNKNOWN)
          fail("no game key or keyboard key named");
        break;
      case InputEvent::Kind::Action:
        if (!bindings_.actions.count(e.name)) fail("no action named");
        break;
      case InputEvent::Kind::Stick:
        if (!bindings_.sticks.count(e.name)) fail("no stick named");
        break;
      default: break;
    }
  }
  playScript(std::move(script));
}

void InputSystem::playScript(InputScript script) {
  script_ = std::move(script);
  scriptPos_ = 0;
  scriptDt_.reset();
  // Starting from the present mask keeps the pauses already on until the script's first pause
  // line; endFrame would otherwise lift them.
  scriptPause_ = world_.pauseMask();
  playing_ = true;
  world_.ignoreOutsidePauses(true);
  // Device events are ignored from here on, so the release of a key now down would never be seen.
  // Keys set by holdKeys stay down, because only the device side is cleared.
  releaseAll();
}

void InputSystem::stopScript() {
  if (!playing_) return;
  playing_ = false;
  world_.ignoreOutsidePauses(false);
  script_ = InputScript();
  scriptPos_ = 0;
  scriptDt_.reset();
  fedSticks_.clear();
  // Keys that only the script held go up here with a normal release edge; a key the devices also
  // hold stays down.
  for (auto& [name, k] : keys_) {
    k.fedHeld = false;
    setKeyHeld(name, k);
  }
}

// Looks ahead without consuming, so the answer is right even before beginFrame has applied this
// frame's lines. With 0.016 in force and an unread "5 dt 0.02", frame 5 gives 0.02. Of several due
// dt lines the last wins, and with none the earlier duration stays. Empty when no script plays or
// none has been given yet.
std::optional<float> InputSystem::scriptedFrameSeconds() const {
  if (!playing_) return std::nullopt;
  std::optional<float> dt = scriptDt_;
  for (size_t i = scriptPos_; i < script_.events.size() && script_.events[i].frame <= frame(); ++i)
    if (script_.events[i].event.kind == InputEvent::Kind::FrameTime) dt = script_.events[i].event.value.x;
  return dt;
}

bool InputSystem::startRecording(const std::string& path, std::uint64_t seed, std::string* error) {
  recordPath_ = path;
  // The header is written to disk at once, so a path that cannot be written fails here and not a
  // second into the run.
  recordText_ = InputScript::header(seed);
  recordedSticks_.clear();
  recordedDt_.reset();
  // Starts at 0 and not at the present mask, so a pause already on is written as the first change.
  // beginCapture does the opposite.
  recordedPause_ = 0;
  lastFlushFrame_ = frame();
  std::string err;
  if (!writeFileAtomic(path, recordText_, &err)) {
    log::error(path, ": cannot write the input recording (", err, ")");
    if (error) *error = err;
    recording_ = false;
    return false;
  }
  recording_ = true;
  return true;
}

// Returns false both when nothing was being recorded and when the last write failed. Recording is
// over in either case.
bool InputSystem::stopRecording() {
  if (!recording_) return false;
  recordText_ += InputScript::formatLine(frame(), InputEvent{InputEvent::Kind::End, "", {}});
  recording_ = false;
  std::string err;
  if (!writeFileAtomic(recordPath_, recordText_, &err)) {
    log::error(recordPath_, ": cannot write the input recording (", err, ")");
    return false;
  }
  return true;
}

namespace {

// Whether a stick's value differs from the one written last (and remembers it).
bool stickChanged(std::map<std::string, Vec2>& last, const InputEvent& e) {
  auto it = last.find(e.name);
  // A stick not written yet counts as centred, the state a replay starts from, so a first value of
  // 0, 0 gives no line. Values 0.5, 0.5, 0 on one axis give two lines: the push and the release.
  const Vec2 before = it == last.end() ? Vec2(0.0f) : it->second;
  if (before == e.value) return false;
  last[e.name] = e.value;
  return true;
}

}  // namespace

void InputSystem::record(const InputEvent& e) {
  // Sticks are written only on change; other events are written each time, since two equal taps
  // are two taps.
  if (e.kind != InputEvent::Kind::Stick) {
    recordLine(e);
    return;
  }
  // The recording and the capture each remember their own last stick values, because they may have
  // started at different frames.
  if (recording_ && stickChanged(recordedSticks_, e)) recordText_ += InputScript::formatLine(frame(), e);
  if (capturing_ && stickChanged(capturedSticks_, e)) captureText_ += InputScript::formatLine(frame(), e);
}

// Key changes, actions and device switches come here directly. applyEvent writes no line for
// sticks, taps and widget events, so those reach the text through record.
void InputSystem::recordLine(const InputEvent& e) {
  if (!recording_ && !capturing_) return;
  const std::string line = InputScript::formatLine(frame(), e);
  if (recording_) recordText_ += line;
  if (capturing_) captureText_ += line;
}

// Begins a capture in memory, independent of a file recording. Keys already down and pauses
// already on get no line, so whoever replays the text must set them up first; heldKeys lists the
// keys.
void InputSystem::beginCapture() {
  capturing_ = true;
  captureText_.clear();
  capturedSticks_.clear();
  capturedDt_.reset();
  capturedPause_ = world_.pauseMask();
}

std::string InputSystem::endCapture() {
  capturing_ = false;
  capturedSticks_.clear();
  capturedDt_.reset();
  // The text is moved out; beginCapture clears the string before it is used again.
  return std::move(captureText_);
}

std::vector<std::string> InputSystem::heldKeys() const {
  std::vector<std::string> out;
  for (const auto& [name, k] : keys_)
    if (k.held) out.push_back(name);
  return out;
}

// Puts keys down without an edge: they read as held, but not as newly pressed, and nothing is
// recorded. They count as fed, so a fed or scripted key up, or stopScript, lets them go.
void InputSystem::holdKeys(const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    KeyState& k = keys_[Bindings::keyName(n)];
    k.fedHeld = k.held = true;
    k.downPending = false;
  }
}

// Rewrites the whole text each time, not just the new lines.
void InputSystem::flushRecording() {
  std::string err;
  // Not flushed to storage each time: a killed run still leaves a whole file, and the app
  // flushes pending files at scene loads and on quitting.
  if (!writeFileAtomic(recordPath_, recordText_, &err, /*durable=*/false))
    log::error(recordPath_, ": cannot write the input recording (", err, ")");
  // Moved on even after a failure, so a bad disk is tried again after the usual interval and not
  // on each frame.
  lastFlushFrame_ = frame();
}

// ---- keys ----------------------------------------------------------------------------------

long long InputSystem::frame() const { return world_.time().frameCount; }
long long InputSystem::step() const { return world_.time().stepCount; }

// Null for a key that has no state yet, which the readers below treat as neither held nor changed.
// Looking up a name does not create an entry.
InputSystem::KeyState* InputSystem::key(std::string_view name) {
  auto it = keys_.find(Bindings::keyName(name));
  return it == keys_.end() ? nullptr : &it->second;
}

void InputSystem::setGameKeysBlocked(bool blocked) {
  // Only reading is blocked. Key states are still tracked, so a key that is down when the block
  // ends reads as held.
  keysBlocked_ = blocked;
  if (!blocked) return;
  for (auto& [name, k] : keys_) k.downPending = k.upPending = false;
}

// A tap shorter than a frame still counts as held once. If a key goes down and up in frame 100,
// held is false again but downFrame equals readFrame_. In a physics step the waiting press is
// claimed by the first step that asks, so a tap is not lost in a frame that runs no step.
bool InputSystem::keyHeld(std::string_view name) {
  KeyState* k = key(name);
  if (!k || keysBlocked_) return false;
  if (world_.time().inFixedStep) {
    if (k->downPending) {
      k->downPending = false;
      k->downStep = step();
    }
    return k->held || k->downStep == step();
  }
  return k->held || k->downFrame == readFrame_;
}

// pending and seenStep belong to one direction of one key. If a press waits and step 41 asks
// first, seenStep becomes 41: more reads in step 41 still return true, and step 42 returns false.
bool InputSystem::edge(bool& pending, long long& seenStep, long long frame) {
  // Physics-step code sees a change in exactly one step: the first that asks after it was read.
  if (world_.time().inFixedStep) {
    if (pending) {
      pending = false;
      seenStep = step();
    }
    return seenStep == step();
  }
  // The parameter hides the method frame() here. It is compared with the frame beginFrame last
  // read input for.
  return frame == readFrame_;
}

bool InputSystem::keyDown(std::string_view name) {
  KeyState* k = key(name);
  // edge stands last because it uses up the pending press; a blocked read must not claim it.
  return k && !keysBlocked_ && edge(k->downPending, k->downStep, k->downFrame);
}

bool InputSystem::keyUp(std::string_view name) {
  KeyState* k = key(name);
  return k && !keysBlocked_ && edge(k->upPending, k->upStep, k->upFrame);
}

// A key is down while its devices or a fed event hold it, and only a change of that combined state
// makes an edge. If the keyboard and a script both hold A, letting go of one changes nothing and
// writes nothing.
void InputSystem::setKeyHeld(const std::string& name, KeyState& k) {
  const bool now = k.deviceHeld || k.fedHeld;
  if (now == k.held) return;
  k.held = now;
  if (now) {
    k.downFrame = frame();
    // The other direction's flag is left alone: after a quick tap both are pending, and one
    // physics step can see the press and the release.
    k.downPending = true;
  } else {
    k.upFrame = frame();
    k.upPending = true;
  }
  // Written under the game key's name after the sources are merged, so the recording does not
  // depend on which physical input was used.
  recordLine(InputEvent{now ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, name, {}});
}

// Works the state out afresh from all held inputs instead of following single events. With both
// "A" and "Left" bound to one key, releasing one leaves it down. The held sets must be up to date
// before this is called.
void InputSystem::refreshKey(const std::string& name) {
  KeyState& k = keys_[name];
  bool dev = false;
  auto it = bindings_.keys.find(name);
  if (it != bindings_.keys.end()) {
    for (int sc : it->second.scancodes) dev = dev || scancodesHeld_.count(sc) > 0;
    for (int b : it->second.padButtons) dev = dev || padButtonHeld(b);
    for (int b : it->second.mouseButtons) dev = dev || (mouseButtons_ & SDL_BUTTON(b)) != 0;
  } else {
    // A key without a binding entry is read from the keyboard key of its name. SDL ignores case in
    // the lookup, so the lowercase name works; an unknown name is simply not held.
    const SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
    dev = sc != SDL_SCANCODE_UNKNOWN && scancodesHeld_.count(static_cast<int>(sc)) > 0;
  }
  k.deviceHeld = dev;
  setKeyHeld(name, k);
}

const std::vector<int>& InputSystem::sourceList(const Bindings::Sources& s, Src kind) {
  switch (kind) {
    case Src::Keyboard: return s.scancodes;
    case Src::Pad: return s.padButtons;
    case Src::Mouse: break;
  }
  return s.mouseButtons;
}

// Call this after the held sets have changed, since refreshKey reads them again. One physical
// input may serve several game keys, and each is refreshed.
void InputSystem::refreshKeysFor(Src kind, int code) {
  for (auto& [name, src] : bindings_.keys) {
    const auto& list = sourceList(src, kind);
    if (std::find(list.begin(), list.end(), code) != list.end()) refreshKey(name);
  }
  if (kind == Src::Keyboard) {
    // A keyboard key no binding names is still the game key of its own name.
    const char* own = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
    // SDL returns an empty name for a scancode it has no name for; such keys are skipped.
    if (own && *own) {
      const std::string n = Bindings::keyName(own);
      // A name that has a binding entry follows that entry alone, even if the entry leaves out the
      // key of the same name.
      if (!bindings_.keys.count(n)) refreshKey(n);
    }
  }
}

// Called on presses only: an action is a single event with no release. One input can press several
// actions.
void InputSystem::pressActionsFor(Src kind, int code) {
  for (auto& [name, src] : bindings_.actions) {
    const auto& list = sourceList(src, kind);
    if (std::find(list.begin(), list.end(), code) != list.end()) pressAction(name);
  }
}

void InputSystem::pressAction(const std::string& name) {
  // Stays in the list until the next beginFrame clears it.
  actions_.push_back(name);
  recordLine(InputEvent{InputEvent::Kind::Action, name, {}});
}

// ---- sticks and pointer ---------------------------------------------------------------------

Vec2 InputSystem::deviceStick(const std::string& stick) const {
  // The order decides who wins: a block silences everything, then a fed value, then the pad. A fed
  // value of 0, 0 still hides the pad. During a script a stick it has not set reads as centred and
  // never falls through to the pad.
  if (keysBlocked_) return Vec2(0.0f);
  auto f = fedSticks_.find(stick);
  if (f != fedSticks_.end()) return f->second;
  if (playing_) return Vec2(0.0f);
  auto b = bindings_.sticks.find(stick);
  if (b == bindings_.sticks.end() || b->second.padStick < 0 || pads_.empty()) return Vec2(0.0f);
  // Falls back to the first pad while none has been used yet or the one in use was unplugged.
  const Pad* p = &pads_.front();
  for (const Pad& q : pads_)
    if (q.id == padInUse_) p = &q;
  const int ax = b->second.padStick == 0 ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
  const int ay = b->second.padStick == 0 ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY;
  return Vec2(p->axes[ax], -p->axes[ay]);  // pads report y down; sticks read y up
}

bool InputSystem::mouseAiming(const std::string& stick, Vec2* pointer) const {
  if (playing_) return false;
  auto b = bindings_.sticks.find(stick);
  if (b == bindings_.sticks.end() || b->second.mouseButton == 0) return false;
  // The pointer is filled in even when the button is up and the result is false. It is left
  // untouched when a script plays or the stick has no mouse button.
  if (pointer) *pointer = mouse_;
  return (mouseButtons_ & SDL_BUTTON(b->second.mouseButton)) != 0;
}

bool InputSystem::mouseAimUsesFinger(const std::string& stick) const {
  auto b = bindings_.sticks.find(stick);
  // The left button also acts as a finger in processSdl, so a stick aimed with it shares its
  // presses with the on-screen controls.
  return b != bindings_.sticks.end() && b->second.mouseButton == SDL_BUTTON_LEFT;
}

void InputSystem::applyPointer(const PointerOp& op) {
  // A finger that has ended stays listed until the next beginFrame, so the search skips it: the
  // same id can lift and press again within one frame and becomes a new entry.
  auto live =
      std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == op.id && !f.ended; });
  switch (op.kind) {
    case PointerOp::Down:
      // A second press without a release between only moves the finger and does not begin it
      // again.
      if (live != fingers_.end()) {
        live->position = op.pos;
        break;
      }
      fingers_.push_back(Finger{op.id, op.pos, op.pos, true, false, false, op.mouse});
      // A mouse press lifts the pause of an unplugged pad but does not change which device counts
      // as last used.
      if (!op.mouse) usedDevice(Device::Touch);
      else resumeAfterPadPause();
      break;
    case PointerOp::Move:
      if (live != fingers_.end()) live->position = op.pos;
      break;
    case PointerOp::Up:
      if (live != fingers_.end()) {
        // fingerUp brings no position, so the finger ends where it last was.
        if (op.hasPos) live->position = op.pos;
        live->ended = true;
      }
      break;
  }
}

void InputSystem::fingerDown(std::int64_t id, Vec2 pos) {
  // Only queued: the next beginFrame applies it, after the script and the fed events.
  queuedPointer_.push_back({PointerOp::Down, id, pos, false, true});
}
void InputSystem::fingerMove(std::int64_t id, Vec2 pos) {
  queuedPointer_.push_back({PointerOp::Move, id, pos, false, true});
}
void InputSystem::fingerUp(std::int64_t id) { queuedPointer_.push_back({PointerOp::Up, id, Vec2(0.0f), false, false}); }

// ---- devices -----------------------------------------------------------------------------------

void InputSystem::usedDevice(Device d) {
  // A line is written only when the device changes, but a pause from an unplugged pad is lifted on
  // each use, whichever device it is.
  if (d != lastDevice_)
    recordLine(InputEvent{InputEvent::Kind::Device,
                          d == Device::Pad     ? "pad"
                          : d == Device::Touch ? "touch"
                                               : "keyboard",
                          {}});
  lastDevice_ = d;
  resumeAfterPadPause();
}

void InputSystem::resumeAfterPadPause() {
  // The player is back after unplugging the pad: lift the pause it caused (other pauses stay).
  if (world_.pausedFor(World::PauseDevice)) world_.setPaused(false, World::PauseDevice);
}

// The pointer is good only until a pad is added or removed.
InputSystem::Pad* InputSystem::pad(int id) {
  for (Pad& p : pads_)
    if (p.id == id) return &p;
  return nullptr;
}

// True while any pad holds the button, so with two pads a key goes up only after both let go.
bool InputSystem::padButtonHeld(int button) const {
  for (const Pad& p : pads_)
    if (p.held.count(button)) return true;
  return false;
}

void InputSystem::attachPad(int instanceId, _SDL_GameController* controller) {
  // Takes over the controller, which may be null. SDL counts opens of the same controller, so a
  // repeated open of a known pad is closed again to keep the count even.
  if (pad(instanceId)) {
    if (controller) SDL_GameControllerClose(controller);
    return;
  }
  Pad p;
  p.id = instanceId;
  p.ctl = controller;
  pads_.push_back(std::move(p));
  log::info("gamepad ", instanceId, " connected");
}

void InputSystem::padButton(Pad& p, int button, bool down) {
  // Drops repeats. Triggers call this on each axis movement, so a pull through 0.6 and 0.8 must
  // press once.
  if (down == (p.held.count(button) > 0)) return;
  if (down) {
    p.held.insert(button);
    padInUse_ = p.id;
    usedDevice(Device::Pad);
  } else {
    p.held.erase(button);
  }
  refreshKeysFor(Src::Pad, button);
  if (down) pressActionsFor(Src::Pad, button);
}

// Used where releases may never arrive, such as when the window loses focus; without it a key
// could stay down. Fingers end as cancelled, which sets them apart from a real lift. Fed keys stay
// held, as only device state is cleared.
void InputSystem::releaseAll() {
  scancodesHeld_.clear();
  mouseButtons_ = 0;
  for (Pad& p : pads_) {
    p.held.clear();
    std::fill(std::begin(p.axes), std::end(p.axes), 0.0f);
  }
  for (Finger& f : fingers_)
    if (!f.ended) {
      f.ended = true;
      f.cancelled = true;
    }
  // Has to follow the clearing above, because refreshKey reads those sets.
  for (auto& [name, k] : keys_) refreshKey(name);
}

void InputSystem::queueSdlEvent(const SDL_Event& e) { queuedSdl_.push_back(std::make_unique<SDL_Event>(e)); }

void InputSystem::processSdl(const SDL_Event& e) {
  auto toPointer = [&](float x, float y, Uint32 windowId) {
    // Scales window coordinates to the pointer space: with a window of 1280 by 720 and a space of
    // 1920 by 1080, the point 640, 360 becomes 960, 540. An unknown window or one of zero size
    // leaves the point unscaled.
    Vec2 scale(1.0f);
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(w, &ww, &wh);
      if (ww > 0 && wh > 0) scale = pointerSpace_ / Vec2(static_cast<float>(ww), static_cast<float>(wh));
    }
    return Vec2(x, y) * scale;
  };

  // Leaving a case early with break still reaches the listeners at the end, so they also see
  // events that a script makes the game ignore.
  switch (e.type) {
    case SDL_QUIT: world_.quit(); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
      break;
    case SDL_APP_WILLENTERBACKGROUND: releaseAll(); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (playing_ || e.key.repeat) break;
      const int sc = static_cast<int>(e.key.keysym.scancode);
      const bool down = e.type == SDL_KEYDOWN;
      // Skips an event that matches the known state, such as the release of a key that releaseAll
      // has already let go.
      if (down == (scancodesHeld_.count(sc) > 0)) break;
      if (down) {
        scancodesHeld_.insert(sc);
        usedDevice(Device::KeyboardMouse);
      } else {
        scancodesHeld_.erase(sc);
      }
      refreshKeysFor(Src::Keyboard, sc);
      if (down) pressActionsFor(Src::Keyboard, sc);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Mouse events SDL makes out of touches are dropped, since the finger events report the same
      // touch.
      if (playing_ || e.button.which == SDL_TOUCH_MOUSEID) break;
      mouse_ = toPointer(static_cast<float>(e.button.x), static_cast<float>(e.button.y), e.button.windowID);
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const unsigned bit = SDL_BUTTON(e.button.button);
      if (down == ((mouseButtons_ & bit) != 0)) break;
      if (down) mouseButtons_ |= bit;
      else mouseButtons_ &= ~bit;
      refreshKeysFor(Src::Mouse, e.button.button);
      if (down) pressActionsFor(Src::Mouse, e.button.button);
      // The left button doubles as a finger with a fixed id; the other buttons only drive keys,
      // actions and aiming.
      if (e.button.button == SDL_BUTTON_LEFT)
        applyPointer(PointerOp{down ? PointerOp::Down : PointerOp::Up, kMouseFinger, mouse_, true, true});
      break;
    }
    case SDL_MOUSEMOTION:
      if (playing_ || e.motion.which == SDL_TOUCH_MOUSEID) break;
      mouse_ = toPointer(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), e.motion.windowID);
      applyPointer(PointerOp{PointerOp::Move, kMouseFinger, mouse_, true, true});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (playing_) break;
      // SDL gives finger positions as fractions of the window, so multiplying by the pointer space
      // is enough and the window size is not needed.
      const Vec2 pos(e.tfinger.x * pointerSpace_.x, e.tfinger.y * pointerSpace_.y);
      const PointerOp::Kind k = e.type == SDL_FINGERDOWN ? PointerOp::Down
                                : e.type == SDL_FINGERUP ? PointerOp::Up
                                                         : PointerOp::Move;
      applyPointer(PointerOp{k, static_cast<std::int64_t>(e.tfinger.fingerId), pos, false, true});
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // In this event "which" is a device index, while later events carry the instance id. The id
      // is therefore asked from the opened controller.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
        attachPad(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)), c);
      else log::warn("a gamepad was plugged in but cannot be opened: ", SDL_GetError());
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      const int id = e.cdevice.which;
      auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
      if (it == pads_.end()) break;
      if (it->ctl) SDL_GameControllerClose(it->ctl);
      // Copied before the erase, because the keys can be refreshed only once the pad is gone;
      // until then padButtonHeld would still count its buttons.
      std::vector<int> wasHeld(it->held.begin(), it->held.end());
      pads_.erase(it);
      for (int b : wasHeld) refreshKeysFor(Src::Pad, b);
      log::info("gamepad ", id, " disconnected");
      // Losing a spare pad does not stop the game; only the one in use pauses it, and not during a
      // script.
      if (id == padInUse_) {
        padInUse_ = -1;
        if (!playing_) world_.setPaused(true, World::PauseDevice);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (playing_) break;
      if (Pad* p = pad(e.cbutton.which)) padButton(*p, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      if (playing_) break;
      Pad* p = pad(e.caxis.which);
      // The axis number indexes the pad's array, so one past SDL's range is dropped first.
      if (!p || e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) break;
      const float v = axisValue(e.caxis.value);
      p->axes[e.caxis.axis] = v;
      // A trigger becomes a button at half way: 16384 / 32767 is just over 0.5 and counts as
      // pressed, 16383 does not.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        padButton(*p, e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? kPadLeftTrigger : kPadRightTrigger,
                  v >= kTriggerPressed);
      } else if (std::fabs(v) > kStickUseThreshold) {
        padInUse_ = p->id;
        usedDevice(Device::Pad);
      }
      break;
    }
    default: break;
  }
  // A copy is walked so that a listener may add or remove listeners. One removed during the walk
  // is still called for this event.
  auto ls = sdlListeners_;
  for (auto& [id, fn] : ls) fn(e);
}

// ---- fed and scripted events -------------------------------------------------------------------

void InputSystem::feed(const InputEvent& e) { fed_.push_back(e); }

// Scripted and fed events both end here, so they behave alike.
void InputSystem::applyEvent(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp: {
      const std::string n = Bindings::keyName(e.name);
      KeyState& k = keys_[n];
      // Only the fed side changes; setKeyHeld joins it with the devices and decides whether there
      // is an edge.
      k.fedHeld = e.kind == InputEvent::Kind::KeyDown;
      setKeyHeld(n, k);
      break;
    }
    // Fed events have not been through the parser's range check, so the value is limited here.
    case InputEvent::Kind::Stick: fedSticks_[e.name] = glm::clamp(e.value, Vec2(-1.0f), Vec2(1.0f)); break;
    case InputEvent::Kind::Action: pressAction(e.name); break;
    case InputEvent::Kind::Button:
    case InputEvent::Kind::Tap:
    case InputEvent::Kind::Slider:
    case InputEvent::Kind::Toggle: uiEvents_.push_back(e); break;
    case InputEvent::Kind::FrameTime: scriptDt_ = e.value.x; break;
    case InputEvent::Kind::End:
    case InputEvent::Kind::Pause: break;  // taken at the end of the frame before (see endFrame)
    case InputEvent::Kind::Device:
      usedDevice(e.name == "pad" ? Device::Pad : e.name == "touch" ? Device::Touch : Device::KeyboardMouse);
      break;
  }
}

// ---- frame hooks ---------------------------------------------------------------------------------

void InputSystem::beginFrame() {
  // A pause from outside any frame (a page hidden between two frames) holds this one already.
  recordPause();
  // Set before any event is applied, so that changes made below carry this frame's number and read
  // as new.
  readFrame_ = frame();
  actions_.clear();
  uiEvents_.clear();
  // Fingers that ended in the last frame were visible for the rest of it and go now. This and the
  // reset of began must come before new input, or a fresh press would lose its mark.
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.ended; }),
                 fingers_.end());
  for (Finger& f : fingers_) f.began = false;

  // A frame's duration is written when it differs from the one before.
  const float dt = world_.time().unscaledDeltaTime;
  const InputEvent frameTime{InputEvent::Kind::FrameTime, "", Vec2(dt, 0.0f)};
  // Compared exactly: a steady frame rate gives one line at the start, and the first frame is
  // written because no duration is remembered yet.
  if (recording_ && (!recordedDt_ || *recordedDt_ != dt)) {
    recordedDt_ = dt;
    recordText_ += InputScript::formatLine(frame(), frameTime);
  }
  if (capturing_ && (!capturedDt_ || *capturedDt_ != dt)) {
    capturedDt_ = dt;
    captureText_ += InputScript::formatLine(frame(), frameTime);
  }

  // Also takes events of earlier frames not yet applied, so none is skipped if frame numbers jump.
  if (playing_)
    while (scriptPos_ < script_.events.size() && script_.events[scriptPos_].frame <= frame())
      applyEvent(script_.events[scriptPos_++].event);
  // Fed events follow the script, so for the same key or stick in one frame the fed value stands.
  for (const InputEvent& e : fed_) applyEvent(e);
  fed_.clear();
  for (const PointerOp& op : queuedPointer_) applyPointer(op);
  queuedPointer_.clear();
  for (auto& e : queuedSdl_) processSdl(*e);
  queuedSdl_.clear();
  if (devices_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) processSdl(e);
  }

  // Listeners may remove themselves; walk a copy.
  auto ls = listeners_;
  for (auto& [id, fn] : ls) fn();
}

void InputSystem::physicsStep(float) {
  // Every change waiting for a physics step has now been offered to one: later steps never see it.
  const long long s = step();
  // Each change is stamped with this step and not just dropped, so code that asks later in the
  // same step still sees it.
  for (auto& [name, k] : keys_) {
    if (k.downPending) {
      k.downPending = false;
      k.downStep = s;
    }
    if (k.upPending) {
      k.upPending = false;
      k.upStep = s;
    }
  }
}

// Writes the mask only when it changed, with separate memories for the recording and the capture.
// Both beginFrame and endFrame call it, and the second call writes nothing if the mask is the
// same.
void InputSystem::recordPause() {
  const unsigned mask = world_.pauseMask();
  const InputEvent pause{InputEvent::Kind::Pause, "", Vec2(static_cast<float>(mask), 0.0f)};
  if (recording_ && mask != recordedPause_) {
    recordedPause_ = mask;
    recordText_ += InputScript::formatLine(frame(), pause);
  }
  if (capturing_ && mask != capturedPause_) {
    capturedPause_ = mask;
    captureText_ += InputScript::formatLine(frame(), pause);
  }
}

void InputSystem::endFrame() {
  // What was pressed or let go while the world was held belongs to the menus over it: no
  // physics step after the pause takes it as a move.
  if (world_.paused())
    for (auto& [name, k] : keys_) k.downPending = k.upPending = false;
  // Whether the next frame is held is decided before it reads input: a recording writes the
  // reasons as this frame leaves them, for the next frame's number, and a script puts them back
  // here, so a replay holds the frames its recording held and no others (a replay losing focus
  // plays on).
  recordPause();
  if (playing_) {
    // Looks ahead without moving scriptPos_; beginFrame consumes these lines later. Since
    // beginFrame has already taken the lines up to its own frame, this finds one only if the world
    // has moved on to the next frame number by now.
    for (size_t i = scriptPos_; i < script_.events.size() && script_.events[i].frame <= frame(); ++i)
      if (script_.events[i].event.kind == InputEvent::Kind::Pause)
        scriptPause_ = static_cast<unsigned>(script_.events[i].event.value.x);
    // The menus' own pause comes back by itself from the recorded presses; the pauses from
    // outside the game (focus, a pad unplugged, a phone turned) only from the recording.
    const unsigned outside = World::PauseFocus | World::PauseDevice | World::PausePortrait;
    // Replaces only the three outside reasons and keeps the rest of the present mask, so a menu
    // pause is neither lifted nor added by the script.
    world_.setPauseMask((world_.pauseMask() & ~outside) | (scriptPause_ & outside));
  }
  // Rewriting about once a second limits what a killed run can lose without writing the growing
  // file on each frame.
  if (recording_ && frame() - lastFlushFrame_ >= kFlushEveryFrames) flushRecording();
}

// Both kinds of listener draw ids from one counter, so an id is never shared between the two
// lists. It must still be given to the matching remove method; an id not in that list is ignored.
int InputSystem::addFrameListener(std::function<void()> fn) {
  listeners_.emplace_back(nextListener_, std::move(fn));
  return nextListener_++;
}

int InputSystem::addSdlListener(std::function<void(const SDL_Event&)> fn) {
  sdlListeners_.emplace_back(nextListener_, std::move(fn));
  return nextListener_++;
}

void InputSystem::removeSdlListener(int id) {
  sdlListeners_.erase(
      std::remove_if(sdlListeners_.begin(), sdlListeners_.end(), [&](auto& p) { return p.first == id; }),
      sdlListeners_.end());
}

void InputSystem::removeFrameListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](auto& p) { return p.first == id; }),
                   listeners_.end());
}

}  // namespace qb
