#pragma once
// Scripted and recorded input: a line-based text file, one event per line, frame by frame.
//
//   quillbarrow-input 1          <- version line, always first
//   seed 42                      <- the play stream's seed (optional in hand-written scripts)
//   # a comment; blank lines are ignored
//   0 dt 0.0166667               <- this frame's duration in seconds (recordings write it)
//   0 key down A                 <- a game key (the names the game reads: A, D, W, S, space, 1...)
//   12 key up A
//   12 stick move 0.5 -0.25      <- a joystick's knob position before dead zone and snapping
//   30 stick aim 0 0             <- knob released
//   31 action pickup             <- a bound action (presses every on-screen button with it)
//   40 button HUD/Slot3          <- a UI button by object path (the rest of the line)
//   50 tap 1.5 0.25              <- a tap on the world at this point, world units
//   60 slider Settings/Music 0.5 <- a slider set by the player (path, then the value)
//   61 toggle Settings/Fps60 off <- a toggle set by the player (path, then on or off)
//   70 device pad               <- the player takes up a device: keyboard, pad or touch (prompts)
//   80 pause 2                   <- from this frame the world is held for these reasons (bits of
//                                   World::PauseReason; 0: it runs): a focus lost, a hidden page
//   900 end                      <- the frame a recording stopped at (a replay runs to here)
//
// Frame numbers count frames from the start of the run (0 is the first frame) and never go
// down. Numbers are written so that a float reads back bit for bit.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace qb {

/// One event of scripted, fed or recorded input.
struct InputEvent {
  enum class Kind { KeyDown, KeyUp, Stick, Action, Button, Tap, Slider, Toggle, FrameTime, End, Device, Pause };
  Kind kind = Kind::KeyDown;
  /// Key, stick or action name, the object path of a UI widget, or a device ("keyboard", "pad",
  /// "touch").
  std::string name;
  /// Stick x and y (-1 to 1); tap point (world units); slider value (x); toggle (x: 1 on,
  /// 0 off); frame duration (x, seconds); pause reasons (x, a whole number).
  Vec2 value{0.0f};

  friend bool operator==(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.name == b.name && a.value == b.value;
  }
};

/// An event with the frame it belongs to and the line it came from (0 when not from a file).
struct ScriptedInputEvent {
  long long frame = 0;
  InputEvent event;
  int line = 0;
};

/// A parsed input file.
struct InputScript {
  /// The format version this build reads and writes.
  static constexpr int kVersion = 1;
  /// Shortest and longest frame an input file may give, seconds.
  static constexpr float kMinFrameSeconds = 0.001f;
  static constexpr float kMaxFrameSeconds = 0.25f;
  /// Largest input file read, bytes (an hour's recording is a few MiB).
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
  /// First word of the version line.
  static constexpr const char* kMagic = "quillbarrow-input";

  std::optional<std::uint64_t> seed;
  /// In frame order (the file's order within a frame).
  std::vector<ScriptedInputEvent> events;
  /// Frame of the "end" line, when there is one.
  std::optional<long long> endFrame;

  /// Parses a script; `fileName` names it in errors. Throws DataError "file:line: problem".
  static InputScript parse(std::string_view text, const std::string& fileName);
  /// Reads and parses a file. Throws DataError naming the file (missing, unreadable, bad line).
  static InputScript load(const std::string& path);
  /// The version line and, when given, the seed line.
  static std::string header(std::optional<std::uint64_t> seed);
  /// One line (ending in a newline) for an event at a frame.
  static std::string formatLine(long long frame, const InputEvent& e);
};

}  // namespace qb
