/*
 * Turns JSON text that names keys, buttons and sticks into SDL scancodes and pad and mouse codes,
 * and decides which text to use: the player's copy, the shipped file or the built-in text.
 * loadForPlayer picks the path, loadFile reads it, and parse checks the text and gathers the
 * result in a local Bindings through readSources and readStick. Those helpers throw a Problem at
 * the first bad entry, which parse turns into a message with file name and line. A text that
 * passes is then completed from the built-in bindings. One that fails is replaced whole by them,
 * so a single bad name sets aside the entire file.
 */
#include "engine/input/Bindings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/FileRead.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

namespace qb {
namespace {

using Json = nlohmann::json;

// Kept equal to assets/settings/bindings.json (a test compares them).
const char* const kDefaults = R"json({
  "// about": "Keys, pad buttons, mouse buttons and sticks of the game. Edit freely; a bad file is reported in the log and the built-in bindings are used. Keyboard names are SDL key names (Space, Left, E, Return); pad buttons are a, b, x, y, back, start, leftshoulder, rightshoulder, leftstick, rightstick, dpup, dpdown, dpleft, dpright, lefttrigger, righttrigger; mouse buttons are left, middle, right, x1, x2.",
  "version": 1,
  "keys": {
    "// keys": "game keys the game reads by name; each is held while any of its keys or buttons is held",
    "A": { "// A": "run left", "keyboard": ["A", "Left"], "pad": ["dpleft"] },
    "D": { "// D": "run right", "keyboard": ["D", "Right"], "pad": ["dpright"] },
    "W": { "// W": "jump", "keyboard": ["W", "Up"], "pad": ["a"] },
    "S": { "// S": "down", "keyboard": ["S", "Down"] },
    "space": { "// space": "power: dodge roll on the ground, boost in the air", "keyboard": ["Space"], "pad": ["b"] },
    "1": { "// 1": "first weapon slot", "keyboard": ["1"] },
    "2": { "// 2": "second weapon slot", "keyboard": ["2"] },
    "F": { "// F": "development: log the second slot's weapon", "keyboard": ["F"] },
    "Q": { "// Q": "development: raise the stored stage", "keyboard": ["Q"] },
    "T": { "// T": "development: log the run's dreams", "keyboard": ["T"] },
    "R": { "// R": "development: hurt the boss while held", "keyboard": ["R"] }
  },
  "actions": {
    "// actions": "each press presses every shown on-screen button that carries the action",
    "pickup": { "// pickup": "pick up the weapon in reach, talk to a character", "keyboard": ["E"], "pad": ["y"] },
    "melee": { "// melee": "swing the melee weapon in hand", "mouse": ["right"], "pad": ["x"] },
    "slot1": { "// slot1": "first weapon slot (the keyboard uses the game key 1)", "pad": ["leftshoulder"] },
    "slot2": { "// slot2": "second weapon slot (the keyboard uses the game key 2)", "pad": ["rightshoulder"] },
    "slot3": { "// slot3": "third weapon slot", "keyboard": ["3"], "pad": ["righttrigger"] },
    "menu_up": { "// menu_up": "menus: move the focus up", "keyboard": ["Up", "W"], "pad": ["dpup"] },
    "menu_down": { "// menu_down": "menus: move the focus down", "keyboard": ["Down", "S"], "pad": ["dpdown"] },
    "menu_left": { "// menu_left": "menus: move the focus left, or turn a slider down", "keyboard": ["Left", "A"], "pad": ["dpleft"] },
    "menu_right": { "// menu_right": "menus: move the focus right, or turn a slider up", "keyboard": ["Right", "D"], "pad": ["dpright"] },
    "menu_ok": { "// menu_ok": "menus: press the control with the focus", "keyboard": ["Return", "Keypad Enter", "Space"], "pad": ["a"] },
    "menu_back": { "// menu_back": "menus: go back (the panel's Back or Close)", "keyboard": ["Escape", "Backspace"], "pad": ["b"] },
    "skip": { "// skip": "skip the arrival", "keyboard": ["Tab"], "pad": ["back"] },
    "pause": { "// pause": "pause the game, and resume from the pause screen", "keyboard": ["Escape", "P"], "pad": ["start"] }
  },
  "sticks": {
    "// sticks": "pad: the pad stick that drives the on-screen joystick (left, right or none); mouse: the mouse button held to aim toward the pointer, released to fire (left, middle, right or none)",
    "move": { "pad": "left", "mouse": "none" },
    "aim": { "pad": "right", "mouse": "left" }
  }
}
)json";

// JSON has no comments, so an entry whose name starts with "//" serves as one. Readers skip it
// before looking at its value, which may therefore be of any type.
bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// Finds where a problem sits in the text: each needle is searched after the previous one.
int lineOf(std::string_view text, const std::vector<std::string>& needles) {
  // The needles go from outer to inner, so a name is looked for inside its own section first. With
  // {"keys", "A", "Foo"} the search finds "keys", then "A" after it, then "Foo" after that.
  size_t at = 0;
  for (const std::string& n : needles) {
    const size_t f = text.find("\"" + n + "\"", at);
    if (f == std::string_view::npos) break;
    // Stepping past the opening quote lets the same name occur twice in a row: {"keys", "A", "A"}
    // reaches the second "A", the value, and not the key again.
    at = f + 1;
  }
  return 1 + static_cast<int>(
                 std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(at, text.size())), '\n'));
}

// Thrown by value and caught in parse alone. It does not derive from std::exception, so the
// readers that throw it must run inside parse's second try block.
struct Problem {
  std::vector<std::string> where;  // section, entry, value: used to find the line
  std::string what;
};

int mouseButtonFromName(const std::string& n) {
  if (n == "left") return SDL_BUTTON_LEFT;
  if (n == "middle") return SDL_BUTTON_MIDDLE;
  if (n == "right") return SDL_BUTTON_RIGHT;
  if (n == "x1") return SDL_BUTTON_X1;
  if (n == "x2") return SDL_BUTTON_X2;
  // SDL numbers mouse buttons from 1, which leaves -1 free for an unknown name and 0 for
  // readStick's "none".
  return -1;
}

int padButtonFromName(const std::string& n) {
  // SDL reports triggers as axes, not buttons, so its name lookup cannot supply them and they get
  // codes of their own. These must not be negative, because readSources takes a negative code as
  // an unknown name.
  if (n == "lefttrigger") return kPadLeftTrigger;
  if (n == "righttrigger") return kPadRightTrigger;
  const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(n.c_str());
  return b == SDL_CONTROLLER_BUTTON_INVALID ? -1 : static_cast<int>(b);
}

// Appends the codes of one key or action to `out`, in list order and without removing duplicates.
// Missing or empty lists are accepted and simply bind nothing. On a throw `out` may be half
// filled; parse passes a fresh Sources each time and drops it then.
void readSources(const std::string& section, const std::string& name, const Json& j, Bindings::Sources& out) {
  if (!j.is_object())
    throw Problem{{section, name}, "\"" + name + "\" must be an object with \"keyboard\", \"pad\" or \"mouse\" lists"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (isComment(k)) continue;
    if (k != "keyboard" && k != "pad" && k != "mouse")
      throw Problem{{section, name, k},
                    "\"" + name + "\": unknown entry \"" + k + "\" (expected keyboard, pad or mouse)"};
    if (!it->is_array()) throw Problem{{section, name, k}, "\"" + name + "\": \"" + k + "\" must be a list of names"};
    for (const Json& v : *it) {
      if (!v.is_string())
        throw Problem{{section, name, k}, "\"" + name + "\": \"" + k + "\" must hold names (strings)"};
      const std::string s = v.get<std::string>();
      if (k == "keyboard") {
        const SDL_Scancode sc = SDL_GetScancodeFromName(s.c_str());
        // The offending value, not the list's name, is the last needle here, so the reported line
        // is right even when a list spans several lines.
        if (sc == SDL_SCANCODE_UNKNOWN)
          throw Problem{{section, name, s}, "\"" + name + "\": unknown keyboard key \"" + s + "\""};
        out.scancodes.push_back(static_cast<int>(sc));
      } else if (k == "pad") {
        const int b = padButtonFromName(s);
        if (b < 0) throw Problem{{section, name, s}, "\"" + name + "\": unknown pad button \"" + s + "\""};
        out.padButtons.push_back(b);
      } else {
        const int b = mouseButtonFromName(s);
        if (b < 0) throw Problem{{section, name, s}, "\"" + name + "\": unknown mouse button \"" + s + "\""};
        out.mouseButtons.push_back(b);
      }
    }
  }
}

Bindings::Stick readStick(const std::string& name, const Json& j) {
  if (!j.is_object())
    throw Problem{{"sticks", name}, "stick \"" + name + "\" must be an object with \"pad\" and \"mouse\""};
  // An entry the file leaves out keeps the default value that Stick itself gives it.
  Bindings::Stick st;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (isComment(k)) continue;
    if (!it->is_string()) throw Problem{{"sticks", name, k}, "stick \"" + name + "\": \"" + k + "\" must be a name"};
    const std::string v = it->get<std::string>();
    if (k == "pad") {
      if (v == "left") st.padStick = 0;
      else if (v == "right") st.padStick = 1;
      else if (v == "none") st.padStick = -1;
      else
        throw Problem{{"sticks", name, v},
                      "stick \"" + name + "\": pad stick must be left, right or none, got \"" + v + "\""};
    } else if (k == "mouse") {
      // 0 means no mouse button, so only the -1 of an unknown name trips the check below.
      st.mouseButton = v == "none" ? 0 : mouseButtonFromName(v);
      if (st.mouseButton < 0)
        throw Problem{
            {"sticks", name, v},
            "stick \"" + name + "\": mouse button must be left, middle, right, x1, x2 or none, got \"" + v + "\""};
    } else {
      throw Problem{{"sticks", name, k}, "stick \"" + name + "\": unknown entry \"" + k + "\" (expected pad or mouse)"};
    }
  }
  return st;
}

// Whether the player's file gives `code` (of the list `list` picks) to an entry that the
// built-in bindings do not give it to: a choice of the player's own.
template <class List>
bool givenElsewhere(const Bindings& mine, const Bindings& builtIn, List list, int code) {
  // Sharing a code is normal in the built-in bindings (Up serves both W and menu_up), so finding
  // it in use is not enough: it must sit on an entry that does not ship with it.
  for (const auto section : {&Bindings::keys, &Bindings::actions})
    for (const auto& [name, src] : mine.*section) {
      const std::vector<int>& have = src.*list;
      if (std::find(have.begin(), have.end(), code) == have.end()) continue;
      // Names can be compared directly, since parse lowercases game keys in both sets and leaves
      // action names as written.
      const auto shipped = (builtIn.*section).find(name);
      if (shipped == (builtIn.*section).end()) return true;
      const std::vector<int>& there = shipped->second.*list;
      if (std::find(there.begin(), there.end(), code) == there.end()) return true;
    }
  return false;
}

// Example: a file has no "pause", keeps Escape on menu_back and puts P on skip. Built-in pause has
// Escape and P; menu_back ships with Escape, so that stays, while skip does not ship with P, so P
// is left out. Pause ends up with Escape and the pad's start button, if start was not moved too.
void addMissingEntries(Bindings& b, const Bindings& builtIn) {
  // An older file from before a key or action existed (the menu keys, pause) gets its built-in
  // keys and buttons, less any the player has given to something else. An entry the file names,
  // even with no keys, stays the player's.
  const Bindings mine = b;
  // Only keys and actions are completed entry by entry; sticks are filled in parse, as a whole
  // section.
  for (const auto section : {&Bindings::keys, &Bindings::actions})
    for (const auto& [name, src] : builtIn.*section) {
      if ((mine.*section).count(name)) continue;
      Bindings::Sources given;
      for (const auto list :
           {&Bindings::Sources::scancodes, &Bindings::Sources::padButtons, &Bindings::Sources::mouseButtons})
        for (const int code : src.*list)
          if (!givenElsewhere(mine, builtIn, list, code)) (given.*list).push_back(code);
      (b.*section)[name] = std::move(given);
    }
}

// Largest bindings file read, bytes (the shipped one is about 2 KiB).
constexpr std::size_t kMaxBindingsBytes = 256 * 1024;

// Shipped and player files are both read through here, so one size limit holds for the two.
FileRead readWhole(const std::string& path) { return readRegularFile(path, kMaxBindingsBytes); }

}  // namespace

// Gives the form under which game keys are stored, so "Space" and "space" name the same key. Code
// that looks up Bindings::keys by name needs this form.
std::string Bindings::keyName(std::string_view name) {
  std::string s(name);
  // The cast to unsigned char is required: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const char* Bindings::defaultsJson() { return kDefaults; }

Bindings Bindings::defaults() {
  Bindings b;
  std::string err;
  parse(kDefaults, "built-in bindings", b, err);  // the built-in text is checked by a test
  return b;
}

// Returns false with `error` set and `out` untouched when the text is refused; on success `error`
// is not written.
bool Bindings::parse(std::string_view text, const std::string& fileName, Bindings& out, std::string& error) {
  Json root;
  try {
    root = parseJson(text);
  } catch (const Json::out_of_range& e) {
    // A number too large for any type: the parser says so without a position.
    error = fileName + ": not valid JSON (" + e.what() + ")";
    return false;
  } catch (const Json::parse_error& e) {
    // The parser counts bytes from 1 and may report one past the end when the text stops early,
    // hence the shift and the clamp. Byte 12 becomes offset 11, and the newlines in the first 11
    // characters give the line.
    const size_t at = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    const int line =
        1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    std::string what = e.what();
    // The parser's message opens with its own exception tag and position; the line is already
    // given here, so that part is cut off when the marker is found.
    const size_t cut = what.find("syntax error");
    if (cut != std::string::npos) what = what.substr(cut);
    error = fileName + ":" + std::to_string(line) + ": not valid JSON (" + what + ")";
    return false;
  }
  try {
    if (!root.is_object()) throw Problem{{}, "the file must hold one JSON object"};
    Bindings b;
    bool sawVersion = false;
    // nlohmann::json keeps object keys sorted, not in file order, so actions, keys and sticks are
    // read before version, and the first problem reported need not be the first in the file.
    for (auto it = root.begin(); it != root.end(); ++it) {
      const std::string& k = it.key();
      if (isComment(k)) continue;
      if (k == "version") {
        if (!it->is_number_integer() || it->get<int>() != 1) throw Problem{{"version"}, "\"version\" must be 1"};
        sawVersion = true;
      } else if (k == "keys" || k == "actions") {
        if (!it->is_object()) throw Problem{{k}, "\"" + k + "\" must be an object"};
        auto& dest = k == "keys" ? b.keys : b.actions;
        for (auto e = it->begin(); e != it->end(); ++e) {
          if (isComment(e.key())) continue;
          Sources s;
          // The name goes in as the file spells it, because lineOf searches the text with exact
          // case; lowercasing happens only for the map key.
          readSources(k, e.key(), *e, s);
          dest[k == "keys" ? keyName(e.key()) : e.key()] = std::move(s);
        }
      } else if (k == "sticks") {
        if (!it->is_object()) throw Problem{{k}, "\"sticks\" must be an object"};
        for (auto e = it->begin(); e != it->end(); ++e) {
          if (isComment(e.key())) continue;
          b.sticks[e.key()] = readStick(e.key(), *e);
        }
      } else {
        throw Problem{{k}, "unknown entry \"" + k + "\" (expected version, keys, actions or sticks)"};
      }
    }
    if (!sawVersion) throw Problem{{}, "\"version\": 1 is missing"};
    // A section the file leaves out keeps the built-in one: a file with only "actions" must not
    // leave the game without keys.
    if (text.data() != kDefaults) {
      // defaults() itself calls parse with kDefaults, and the pointer test above stops that inner
      // call from coming back here while this static is still being initialised. The test compares
      // addresses, so a copy of the same text is treated like a player's file.
      static const Bindings builtIn = defaults();
      auto fill = [&](const char* section, auto& mine, const auto& theirs) {
        // Presence counts, not content: an empty "keys" object is not replaced here and gives no
        // warning, but addMissingEntries then supplies its entries one by one.
        if (root.contains(section)) return;
        mine = theirs;
        b.builtInSections.push_back(section);
      };
      fill("keys", b.keys, builtIn.keys);
      fill("actions", b.actions, builtIn.actions);
      fill("sticks", b.sticks, builtIn.sticks);
      // Runs after the fills, so a section just copied whole already has every built-in name and
      // is passed over.
      addMissingEntries(b, builtIn);
    }
    // Assigned only once everything has been checked, which keeps a refused text from leaving half
    // its bindings in `out`.
    out = std::move(b);
    return true;
  } catch (const Problem& p) {
    error = fileName + ":" + std::to_string(lineOf(text, p.where)) + ": " + p.what;
    return false;
  }
}

// Has no failure result: an unreadable or refused file is logged and the built-in bindings are
// returned.
Bindings Bindings::loadFile(const std::string& path) {
  const FileRead text = readWhole(path);
  if (!text) {
    log::error(path, ": cannot read the bindings file (",
               text.status == ReadStatus::Missing ? std::string("it is missing") : text.problem,
               "); using the built-in bindings");
    return defaults();
  }
  Bindings b;
  std::string err;
  if (!parse(text.bytes, path, b, err)) {
    log::error(err, "; using the built-in bindings");
    return defaults();
  }
  // Only sections missing as a whole are warned about; single entries added by addMissingEntries
  // go unreported.
  for (const std::string& section : b.builtInSections)
    log::warn(path, ": no \"", section, "\" section; the built-in ", section, " are used");
  return b;
}

Bindings Bindings::loadForPlayer(const std::string& dataDir) {
  const std::string shipped = assets::resolve("settings/bindings.json");
  // Without a data folder there is nowhere to keep a player's copy, so nothing is written.
  if (dataDir.empty()) return shipped.empty() ? defaults() : loadFile(shipped);
  const std::string mine = dataDir + "/bindings.json";
  // Only a missing file is created. One that exists but cannot be read is left as it is, and
  // loadFile below reports it, so the player's edits are not overwritten.
  if (readWhole(mine).status == ReadStatus::Missing) {
    // First run: give the player a copy to edit.
    const FileRead src = shipped.empty() ? FileRead{} : readWhole(shipped);
    std::string err;
    // The built-in text stands in when the shipped file is not found or cannot be read, so the
    // player still gets a complete file to edit.
    if (!writeFileAtomic(mine, src ? src.bytes : std::string(kDefaults), &err)) {
      log::error(mine, ": cannot write the player's bindings (", err, "); using the shipped bindings");
      return shipped.empty() ? defaults() : loadFile(shipped);
    }
  }
  // A copy just written is read back from disk, so the first run takes the same path as later
  // ones.
  return loadFile(mine);
}

}  // namespace qb
