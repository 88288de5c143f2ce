#pragma once
// Which keyboard keys, gamepad buttons and sticks and mouse buttons drive the game's input.
// Read from a JSON file the player can edit (settings/bindings.json, copied to the data folder
// on first run):
//
//   { "version": 1,
//     "keys":    { "A": { "keyboard": ["A", "Left"] }, "W": { "keyboard": ["W"], "pad": ["a"] } },
//     "actions": { "pickup": { "keyboard": ["E"], "pad": ["y"] }, "melee": { "mouse": ["right"] } },
//     "sticks":  { "move": { "pad": "left" }, "aim": { "pad": "right", "mouse": "left" } } }
//
// "keys" are the game keys the code reads by name (held and pressed); a game key missing from
// the file is read from the keyboard key of the same name. "actions" press every on-screen
// button carrying that action name. Keyboard names are SDL key names ("Space", "Left", "E");
// pad buttons are SDL game controller names ("a", "b", "x", "y", "leftshoulder", "dpup", ...)
// plus "lefttrigger" and "righttrigger"; mouse buttons are "left", "middle", "right", "x1", "x2".
// A stick takes a pad stick ("left", "right") and a mouse button held to aim toward the pointer
// (with "left", a press on an on-screen control works that control instead of aiming).
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

/// Pad buttons past SDL's own: the two analogue triggers read as buttons (pushed past half way).
constexpr int kPadLeftTrigger = 100;
constexpr int kPadRightTrigger = 101;

struct Bindings {
  /// Physical inputs of one game key or action.
  struct Sources {
    std::vector<int> scancodes;     ///< SDL scancodes
    std::vector<int> padButtons;    ///< SDL_GameControllerButton values or kPadLeftTrigger/kPadRightTrigger
    std::vector<int> mouseButtons;  ///< SDL mouse buttons (SDL_BUTTON_LEFT ...)
  };
  /// What drives one on-screen joystick besides fingers.
  struct Stick {
    int padStick = -1;    ///< 0 left stick, 1 right stick, -1 none
    int mouseButton = 0;  ///< SDL mouse button held to aim toward the pointer, 0 none
  };

  /// Game keys by lowercase name.
  std::map<std::string, Sources> keys;
  /// Actions by name.
  std::map<std::string, Sources> actions;
  /// Sticks by name ("move", "aim").
  std::map<std::string, Stick> sticks;

  /// The built-in defaults (the same as the shipped settings/bindings.json).
  /// Sections ("keys", "actions", "sticks") the file left out, filled from the built-in bindings.
  std::vector<std::string> builtInSections;
  static Bindings defaults();
  /// The built-in defaults as JSON text.
  static const char* defaultsJson();
  /// Parses a bindings file's text. On a problem returns false and sets `error` to one line
  /// "file:line: problem"; `out` is then untouched.
  static bool parse(std::string_view text, const std::string& fileName, Bindings& out, std::string& error);
  /// Reads the player's bindings from `dataDir`/bindings.json, first copying the shipped
  /// settings/bindings.json there when the player has none. A missing or bad file logs one
  /// message naming the file and line, and the defaults are used.
  static Bindings loadForPlayer(const std::string& dataDir);
  /// Reads a bindings file; the defaults (and one logged message) when it is missing or bad.
  static Bindings loadFile(const std::string& path);

  /// Lowercase form used for game key names.
  static std::string keyName(std::string_view name);
};

}  // namespace qb
