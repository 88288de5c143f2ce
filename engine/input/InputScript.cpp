/*
 * Turns the text of an input script into a list of events, and turns events back into lines of the
 * same format. load reads a file and hands its text to parse, which wants the version line first,
 * then an optional seed, then events whose frame numbers may not go down. The word after the frame
 * number chooses how the rest of a line is read. The first problem throws a DataError with file
 * and line, so a half-read script is never returned. header and formatLine do the writing and keep
 * no state: the caller joins their lines in frame order.
 */
#include "engine/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/DataError.h"
#include "engine/core/FileRead.h"
#include "engine/core/ParseFloat.h"

namespace qb {
namespace {

// One word of a line, viewed in place, so it is good only while the text given to parse lives. The
// end offset lets parse go back to the raw line for names that contain spaces.
struct Token {
  std::string_view text;
  size_t end = 0;  // offset just past the token in the line
};

// Splits at runs of spaces and tabs and yields no empty tokens. For "12 key up A" the ends are 2,
// 6, 9 and 11.
std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    out.push_back(Token{line.substr(i, j - i), j});
    i = j;
  }
  return out;
}

// Also drops a carriage return at the end, so files with Windows line ends parse the same.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Succeeds only when the whole text is the number: "12x", an empty text, a leading plus sign and a
// value too large for T all fail. With an unsigned T a minus sign fails too.
template <class T>
bool parseNumber(std::string_view s, T& out) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

std::string formatFloat(float v) {
  char buf[32];
  // Nine significant digits read back as the same float.
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

}  // namespace

InputScript InputScript::parse(std::string_view text, const std::string& fileName) {
  InputScript out;
  int lineNo = 0;
  bool sawVersion = false;
  bool sawEnd = false;
  long long lastFrame = 0;
  size_t pos = 0;
  // Throws and so never returns; the checks below rely on this and go on as if the tested
  // condition held.
  auto fail = [&](const std::string& why) { throw DataError(fileName + ":" + std::to_string(lineNo) + ": " + why); };

  // The test is <= so that text after the last newline, even an empty piece, is handled as a line.
  // When no newline is left, pos becomes size + 1, which ends the loop.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    if (raw.find('\0') != std::string_view::npos) fail("a NUL byte; an input file is text");
    std::string_view line = trim(raw);
    // Skipped lines have been counted already, so the line numbers in errors match what an editor
    // shows.
    if (line.empty() || line.front() == '#') continue;
    std::vector<Token> tok = tokenize(line);

    // Only comments and blank lines may stand before the version line.
    if (!sawVersion) {
      int version = 0;
      if (tok.size() != 2 || tok[0].text != kMagic || !parseNumber(tok[1].text, version))
        fail(std::string("the first line must be \"") + kMagic + " " + std::to_string(kVersion) + "\"");
      if (version != kVersion)
        fail("version " + std::to_string(version) + " is not supported (this build reads version " +
             std::to_string(kVersion) + ")");
      sawVersion = true;
      continue;
    }
    if (tok[0].text == "seed") {
      std::uint64_t s = 0;
      if (tok.size() != 2 || !parseNumber(tok[1].text, s)) fail("expected \"seed <whole number>\"");
      if (out.seed) fail("a second seed line");
      // Together with the check for a second seed, this keeps the seed at the head of the script,
      // before anything that is played.
      if (!out.events.empty()) fail("the seed line must come before the events");
      out.seed = s;
      continue;
    }

    long long frame = 0;
    if (!parseNumber(tok[0].text, frame) || frame < 0)
      fail("expected a frame number (a whole number from 0) at the start of the line, got \"" +
           std::string(tok[0].text) + "\"");
    // Equal frames are allowed and keep their file order. The rule leaves events sorted by frame,
    // which lets InputSystem walk them with a single index.
    if (frame < lastFrame) fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame));
    // A second end line is caught here as well.
    if (sawEnd) fail("an event after the end line");
    if (tok.size() < 2) fail("an event is missing after the frame number");
    lastFrame = frame;

    const std::string_view kind = tok[1].text;
    InputEvent e;
    // Checks the exact word count, frame number and event word included, before any token past
    // those two is read.
    auto need = [&](size_t n, const char* form) {
      if (tok.size() != n) fail(std::string("expected \"<frame> ") + form + "\"");
    };
    auto restAfter = [&](size_t tokenIndex) { return trim(line.substr(tok[tokenIndex].end)); };

    if (kind == "key") {
      need(4, "key down|up <name>");
      if (tok[2].text == "down") e.kind = InputEvent::Kind::KeyDown;
      else if (tok[2].text == "up") e.kind = InputEvent::Kind::KeyUp;
      else fail("expected \"down\" or \"up\" after \"key\", got \"" + std::string(tok[2].text) + "\"");
      e.name = tok[3].text;
    } else if (kind == "stick") {
      need(5, "stick <name> <x> <y>");
      e.kind = InputEvent::Kind::Stick;
      e.name = tok[2].text;
      if (!parseFloat(tok[3].text, e.value.x) || !parseFloat(tok[4].text, e.value.y))
        fail("stick values must be numbers");
      if (std::fabs(e.value.x) > 1.0f || std::fabs(e.value.y) > 1.0f) fail("stick values run from -1 to 1");
    } else if (kind == "action") {
      need(3, "action <name>");
      e.kind = InputEvent::Kind::Action;
      e.name = tok[2].text;
    } else if (kind == "device") {
      need(3, "device keyboard|pad|touch");
      if (tok[2].text != "keyboard" && tok[2].text != "pad" && tok[2].text != "touch")
        fail("the device is keyboard, pad or touch");
      e.kind = InputEvent::Kind::Device;
      e.name = tok[2].text;
    } else if (kind == "button") {
      if (tok.size() < 3) fail("expected \"<frame> button <object path>\"");
      e.kind = InputEvent::Kind::Button;
      // The raw rest of the line is taken instead of a token, so an object path with spaces stays
      // whole, inner spaces included.
      e.name = restAfter(1);
    } else if (kind == "tap") {
      need(4, "tap <x> <y>");
      e.kind = InputEvent::Kind::Tap;
      if (!parseFloat(tok[2].text, e.value.x) || !parseFloat(tok[3].text, e.value.y))
        fail("tap coordinates must be numbers");
    } else if (kind == "slider") {
      if (tok.size() < 4) fail("expected \"<frame> slider <object path> <value>\"");
      e.kind = InputEvent::Kind::Slider;
      if (!parseFloat(tok.back().text, e.value.x)) fail("the slider value must be a number");
      // The value is the last word and the path is all that stands between "slider" and it. In "60
      // slider Main Menu/Music 0.5" the value starts at offset 26, and trimming the text from 9 to
      // 26 gives "Main Menu/Music".
      const size_t valueStart = tok.back().end - tok.back().text.size();
      e.name = trim(line.substr(tok[1].end, valueStart - tok[1].end));
    } else if (kind == "toggle") {
      if (tok.size() < 4) fail("expected \"<frame> toggle <object path> on|off\"");
      e.kind = InputEvent::Kind::Toggle;
      if (tok.back().text == "on") e.value.x = 1.0f;
      else if (tok.back().text == "off") e.value.x = 0.0f;
      else fail("expected \"on\" or \"off\" at the end of a toggle line");
      // Cut out as for a slider: the path may hold spaces because only the last word is the state.
      const size_t valueStart = tok.back().end - tok.back().text.size();
      e.name = trim(line.substr(tok[1].end, valueStart - tok[1].end));
    } else if (kind == "dt") {
      need(3, "dt <seconds>");
      e.kind = InputEvent::Kind::FrameTime;
      // Shorter frames would make a run of given seconds last for ever; longer ones are no frame
      // a game draws (the window's own frames stay inside this too).
      if (!parseFloat(tok[2].text, e.value.x) || !(e.value.x >= kMinFrameSeconds && e.value.x <= kMaxFrameSeconds))
        fail("a frame duration must be a number of seconds from 0.001 to 0.25, not \"" + std::string(tok[2].text) +
             "\"");
    } else if (kind == "pause") {
      need(3, "pause <reasons>");
      e.kind = InputEvent::Kind::Pause;
      int mask = 0;
      if (!parseNumber(tok[2].text, mask) || mask < 0 || mask > 255)
        fail("the pause reasons are a whole number from 0 to 255");
      // Whole numbers up to 255 fit a float exactly, so the mask comes back unchanged when it is
      // cast to an integer.
      e.value.x = static_cast<float>(mask);
    } else if (kind == "end") {
      need(2, "end");
      // Kept apart from the events: the end line gives a frame number but adds nothing to play.
      out.endFrame = frame;
      sawEnd = true;
      continue;
    } else {
      fail("unknown event \"" + std::string(kind) +
           "\" (expected key, stick, action, device, button, tap, slider, toggle, dt, pause or end)");
    }
    // The line number goes along so that later checks, such as those in InputSystem::playScript,
    // can still point at the line.
    out.events.push_back(ScriptedInputEvent{frame, std::move(e), lineNo});
  }
  if (!sawVersion) {
    lineNo = 1;
    fail(std::string("empty file; the first line must be \"") + kMagic + " " + std::to_string(kVersion) + "\"");
  }
  return out;
}

// A missing file gets its own message, and other read failures pass on the reader's problem text.
// The path doubles as the file name in parse errors.
InputScript InputScript::load(const std::string& path) {
  FileRead read = readRegularFile(path, kMaxFileBytes);
  switch (read.status) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: throw DataError(path + ": no such input file");
    default: throw DataError(path + ": " + read.problem);
  }
  return parse(read.bytes, path);
}

// Without a seed only the version line is written. parse wants these lines ahead of the events, so
// a recording begins with this text.
std::string InputScript::header(std::optional<std::uint64_t> seed) {
  std::string s = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
  if (seed) s += "seed " + std::to_string(*seed) + "\n";
  return s;
}

// The counterpart of parse for one event. Names are written as they are, without quoting or
// escaping.
std::string InputScript::formatLine(long long frame, const InputEvent& e) {
  std::string s = std::to_string(frame) + " ";
  switch (e.kind) {
    case InputEvent::Kind::KeyDown: s += "key down " + e.name; break;
    case InputEvent::Kind::KeyUp: s += "key up " + e.name; break;
    case InputEvent::Kind::Stick:
      s += "stick " + e.name + " " + formatFloat(e.value.x) + " " + formatFloat(e.value.y);
      break;
    case InputEvent::Kind::Action: s += "action " + e.name; break;
    case InputEvent::Kind::Device: s += "device " + e.name; break;
    case InputEvent::Kind::Button: s += "button " + e.name; break;
    case InputEvent::Kind::Tap: s += "tap " + formatFloat(e.value.x) + " " + formatFloat(e.value.y); break;
    case InputEvent::Kind::Slider: s += "slider " + e.name + " " + formatFloat(e.value.x); break;
    // Any value other than zero is written as on; parse reads that back as exactly 1.
    case InputEvent::Kind::Toggle: s += "toggle " + e.name + (e.value.x != 0.0f ? " on" : " off"); break;
    case InputEvent::Kind::FrameTime: s += "dt " + formatFloat(e.value.x); break;
    case InputEvent::Kind::End: s += "end"; break;
    case InputEvent::Kind::Pause: s += "pause " + std::to_string(static_cast<int>(e.value.x)); break;
  }
  s += '\n';
  return s;
}

}  // namespace qb
