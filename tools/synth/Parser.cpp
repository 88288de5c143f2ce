/*
 * Reads the text of a sound table into a SoundDef and throws SynthError at the first mistake.
 * Parser::run() splits the text into lines of tokens, looks up the kind, feeds each line to
 * parseLine() and ends with finish(). A section header appends a new element to the definition,
 * and the lines below it fill in that last element until the next header. Channels, instruments
 * and blocks may be named before they are defined, so such names are kept as text and become
 * indices only in finish().
 */
#include "tools/synth/Parser.h"

#include "tools/synth/Index.h"

#include "engine/core/ParseFloat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace qb::synth {

// what() carries the whole "file:line:col: error: text" string, while the parts are also stored
// one by one, without the prefix.
SynthError::SynthError(const std::string& file, int line, int col, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": error: " + message),
      file_(file),
      line_(line),
      col_(col),
      message_(message) {}

float defaultLevel(Kind kind) {
  switch (kind) {
    case Kind::Effect: return -15.0f;   // loudest 50 ms of the effect
    case Kind::Music: return -18.0f;    // the whole loop
    case Kind::Ambient: return -21.0f;  // the whole loop; ambience sits under the music
  }
  return -18.0f;
}

// Reads a letter in either case, an optional '#' or 'b', then an octave from -1 to 9. midi is
// written only on success, so a failed call leaves the caller's value alone.
bool parseNoteName(std::string_view s, float& midi) {
  if (s.empty()) return false;
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = s[0];
  if (letter >= 'a' && letter <= 'g') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'G') return false;
  int pc = kSemis[letter - 'A'];
  size_t i = 1;
  // Only the second character can be an accidental, so "bb3" is B flat and "b3" is plain B.
  if (i < s.size() && (s[i] == '#' || s[i] == 'b')) {
    pc += s[i] == '#' ? 1 : -1;
    ++i;
  }
  if (i >= s.size()) return false;
  int octave = 0;
  auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), octave);
  // The octave must use up the rest of the text, so "C4x" is refused instead of being read as C4.
  if (ec != std::errc() || p != s.data() + s.size() || octave < -1 || octave > 9) return false;
  // C4 gives 12 * 5 + 0 = 60 and A4 gives 60 + 9 = 69. An accidental may cross the octave border
  // without special care: B#3 is 48 + 12 = 60, the same pitch as C4, and Cb4 is 60 - 1 = 59.
  midi = static_cast<float>(12 * (octave + 1) + pc);
  return true;
}

namespace {

// One word or quoted text of a line. col counts from 1 and points at the opening quote of a quoted
// text. The quoted flag is kept because the text alone cannot tell "none" in quotes from the bare
// word.
struct Token {
  std::string text;
  int col = 0;
  bool quoted = false;
};

struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

// Where a parameter line is stored. Top lasts until the first section header and does not come
// back after it.
enum class Section { Top, Voice, Instrument, Channel, Block, Bed, Events };

const char* sectionName(Section s) {
  switch (s) {
    case Section::Top: return "the table's header";
    case Section::Voice: return "a voice";
    case Section::Instrument: return "an instrument";
    case Section::Channel: return "a channel";
    case Section::Block: return "a block";
    case Section::Bed: return "a bed";
    case Section::Events: return "an events layer";
  }
  return "?";
}

// Ties a parameter name to the float it sets, through a pointer to member, with the accepted
// range, both ends included. A plain numeric voice parameter needs only a row in the table below;
// parsing, range check and error text follow from it.
struct NumKey {
  const char* name;
  float VoiceParams::*field;
  float lo;
  float hi;
};

// Ranges are generous: they catch typos (a cutoff in kHz, a level in percent), not taste.
const NumKey kVoiceNums[] = {
    {"duty", &VoiceParams::duty, 0.01f, 0.99f},
    {"duty_sweep", &VoiceParams::dutySweep, -10.0f, 10.0f},
    {"freq", &VoiceParams::freq, 1.0f, 20000.0f},
    {"slide", &VoiceParams::slide, -1000.0f, 1000.0f},
    {"slide_accel", &VoiceParams::slideAccel, -10000.0f, 10000.0f},
    {"arp_step", &VoiceParams::arpStep, 0.001f, 10.0f},
    {"vibrato", &VoiceParams::vibrato, 0.0f, 24.0f},
    {"vibrato_rate", &VoiceParams::vibratoRate, 0.0f, 100.0f},
    {"vibrato_delay", &VoiceParams::vibratoDelay, 0.0f, 30.0f},
    {"attack", &VoiceParams::attack, 0.0f, 60.0f},
    {"decay", &VoiceParams::decay, 0.0f, 60.0f},
    {"sustain", &VoiceParams::sustain, 0.0f, 1.0f},
    {"hold", &VoiceParams::hold, 0.0f, 60.0f},
    {"release", &VoiceParams::release, 0.0f, 60.0f},
    {"lowpass", &VoiceParams::lowpass, 20.0f, 20000.0f},
    {"lowpass_sweep", &VoiceParams::lowpassSweep, -50.0f, 50.0f},
    {"resonance", &VoiceParams::resonance, 0.0f, 0.95f},
    {"highpass", &VoiceParams::highpass, 20.0f, 20000.0f},
    {"highpass_sweep", &VoiceParams::highpassSweep, -50.0f, 50.0f},
    {"bandpass", &VoiceParams::bandpass, 20.0f, 20000.0f},
    {"bandpass_sweep", &VoiceParams::bandpassSweep, -50.0f, 50.0f},
    {"q", &VoiceParams::q, 0.3f, 50.0f},
    {"drive", &VoiceParams::drive, 0.0f, 50.0f},
    {"volume", &VoiceParams::volume, 0.0f, 1.0f},
    {"lfo_rate", &VoiceParams::lfoRate, 0.001f, 50.0f},
    {"amp_lfo", &VoiceParams::ampLfo, 0.0f, 1.0f},
    {"cutoff_lfo", &VoiceParams::cutoffLfo, 0.0f, 8.0f},
    {"pitch_lfo", &VoiceParams::pitchLfo, 0.0f, 24.0f},
    {"wander_rate", &VoiceParams::wanderRate, 0.001f, 50.0f},
    {"amp_wander", &VoiceParams::ampWander, 0.0f, 1.0f},
    {"cutoff_wander", &VoiceParams::cutoffWander, 0.0f, 8.0f},
    {"pitch_wander", &VoiceParams::pitchWander, 0.0f, 24.0f},
};

// Returns a row of the static table, or null when the key is not a plain number of a voice.
// "wave", "note" and "arp" are absent there because parseVoiceKey reads them by hand.
const NumKey* findVoiceNum(const std::string& key) {
  for (const auto& k : kVoiceNums)
    if (key == k.name) return &k;
  return nullptr;
}

bool isVoiceKey(const std::string& key) { return findVoiceNum(key) || key == "wave" || key == "note" || key == "arp"; }

bool isEchoKey(const std::string& key) { return key == "echo" || key == "echo_time" || key == "echo_feedback"; }

// Keys that name something a section cannot use, with the reason given to the author.
const char* forbiddenReason(Section s, const std::string& key) {
  static const std::set<std::string> kEnvelope = {"attack", "decay", "sustain", "hold", "release"};
  static const std::set<std::string> kRamps = {"slide",          "slide_accel",    "duty_sweep", "lowpass_sweep",
                                               "highpass_sweep", "bandpass_sweep", "arp",        "arp_step"};
  // An instrument's length comes from the steps of a lane, and a bed has no start or end within
  // its loop, so keys that describe these are refused with a reason instead of being called
  // unknown. Null means the key is allowed here, or is not one this function knows.
  if (s == Section::Instrument && key == "hold")
    return "does not apply to an instrument: a note holds until the next note or '-'";
  if (s == Section::Bed && kEnvelope.count(key)) return "does not apply to a bed: a bed sounds for the whole loop";
  if (s == Section::Bed && kRamps.count(key))
    return "does not apply to a bed: a ramp over the whole loop cannot meet its start; use an "
           "lfo or wander";
  return nullptr;
}

// Good for one run: run() moves the definition out. The text is only viewed, so it must outlive
// the parser, but tokens hold copies of their words.
class Parser {
 public:
  Parser(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  // The kind has to be known before the first parseLine, since headers and several parameters are
  // checked against it. finish() comes last because it needs all the names.
  SoundDef run() {
    splitLines();
    findKind();
    for (const Line& ln : lines_) parseLine(ln);
    finish();
    return std::move(def_);
  }

 private:
  // Since fail never returns, callers can end a branch or a switch case with it and need no break
  // or return after it.
  [[noreturn]] void fail(int line, int col, const std::string& msg) const { throw SynthError(file_, line, col, msg); }
  [[noreturn]] void fail(const Line& ln, const Token& t, const std::string& msg) const { fail(ln.number, t.col, msg); }

  // Keeps only lines that hold a token, but counts all of them, so numbers in messages match the
  // file. Everything after this may therefore read tokens[0] without a check.
  void splitLines() {
    int number = 0;
    size_t pos = 0;
    while (pos <= text_.size()) {
      size_t end = text_.find('\n', pos);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view raw = text_.substr(pos, end - pos);
      // Drops the carriage return of a Windows line ending, which would otherwise stick to the
      // last word of the line.
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      ++number;
      Line ln;
      ln.number = number;
      tokenize(raw, ln);
      if (!ln.tokens.empty()) lines_.push_back(std::move(ln));
      // Ends the loop on the last line, whether or not a newline closes the text.
      if (end == text_.size()) break;
      pos = end + 1;
    }
  }

  void tokenize(std::string_view raw, Line& ln) const {
    size_t i = 0;
    while (i < raw.size()) {
      char c = raw[i];
      if (c == ' ' || c == '\t') {
        ++i;
        continue;
      }
      if (c == '#') break;
      Token t;
      t.col = static_cast<int>(i) + 1;
      if (c == '"') {
        size_t close = raw.find('"', i + 1);
        // A quoted text ends at the next quote on the same line. There is no escape character, so
        // it cannot contain a quote itself, but it may hold '#' and spaces.
        if (close == std::string_view::npos) fail(ln.number, t.col, "the quoted text has no closing '\"'");
        t.text = std::string(raw.substr(i + 1, close - i - 1));
        t.quoted = true;
        i = close + 1;
      } else {
        size_t j = i;
        // '#' opens a comment only where a token would start: "F#4" is a note.
        while (j < raw.size() && raw[j] != ' ' && raw[j] != '\t') ++j;
        t.text = std::string(raw.substr(i, j - i));
        i = j;
      }
      ln.tokens.push_back(std::move(t));
    }
  }

  // Takes the first line that starts with an unquoted 'kind'. A second one is not looked at here;
  // parseTop refuses it as a repeat, and also refuses a 'kind' placed below a section header.
  void findKind() {
    for (const Line& ln : lines_) {
      if (ln.tokens[0].text != "kind" || ln.tokens[0].quoted) continue;
      wantCount(ln, 1);
      const Token& v = ln.tokens[1];
      if (v.text == "effect") def_.kind = Kind::Effect;
      else if (v.text == "music") def_.kind = Kind::Music;
      else if (v.text == "ambient") def_.kind = Kind::Ambient;
      else fail(ln, v, "unknown kind '" + v.text + "' (effect, music or ambient)");
      return;
    }
    fail(lines_.empty() ? 1 : lines_[0].number, 1,
         "the table names no kind; start it with 'kind effect', 'kind music' or 'kind ambient'");
  }

  // Values after the key: exactly n of them.
  void wantCount(const Line& ln, size_t n) const {
    const Token& key = ln.tokens[0];
    // Too few values are reported just past the key, where the missing one belongs; too many are
    // reported at the first surplus token.
    if (ln.tokens.size() - 1 < n)
      fail(ln.number, key.col + static_cast<int>(key.text.size()),
           "'" + key.text + "' needs " + std::to_string(n) + (n == 1 ? " value" : " values"));
    if (ln.tokens.size() - 1 > n)
      fail(ln, ln.tokens[n + 1],
           "'" + key.text + "' takes " + std::to_string(n) + (n == 1 ? " value" : " values") + "; unexpected '" +
               ln.tokens[n + 1].text + "'");
  }

  // Parses one value and checks it against lo and hi, both allowed. The message names the first
  // token of the line, so this only suits lines that begin with their parameter name.
  float number(const Line& ln, const Token& t, float lo, float hi) const {
    float v = 0.0f;
    if (t.quoted || !qb::parseFloat(t.text, v)) fail(ln, t, "'" + t.text + "' is not a number");
    if (v < lo || v > hi) {
      std::ostringstream os;
      os << "'" << ln.tokens[0].text << "' must lie between " << lo << " and " << hi << " (got " << t.text << ")";
      fail(ln, t, os.str());
    }
    return v;
  }

  int integer(const Line& ln, const Token& t, int lo, int hi) const {
    // Read as long long so that a value too big for int, such as 3000000000, is reported as out of
    // range and not as malformed. The narrowing at the end is covered by the range check, because
    // lo and hi are ints. from_chars takes a leading '-' but no '+'.
    long long v = 0;
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    auto [p, ec] = std::from_chars(b, e, v);
    if (t.quoted || ec != std::errc() || p != e) fail(ln, t, "'" + t.text + "' is not a whole number");
    if (v < lo || v > hi)
      fail(ln, t,
           "'" + ln.tokens[0].text + "' must lie between " + std::to_string(lo) + " and " + std::to_string(hi) +
               " (got " + t.text + ")");
    return static_cast<int>(v);
  }

  float single(const Line& ln, float lo, float hi) const {
    wantCount(ln, 1);
    return number(ln, ln.tokens[1], lo, hi);
  }

  // Records the key for the current section and refuses a repeat. Lanes of a block do not pass
  // through here, so a channel may have several lines in one block.
  void noteOnce(const Line& ln) {
    const Token& key = ln.tokens[0];
    auto [it, fresh] = seen_.emplace(key.text, ln.number);
    if (!fresh)
      fail(ln, key,
           "'" + key.text + "' is given twice in " + sectionName(section_) + " (first on line " +
               std::to_string(it->second) + ")");
  }

  // Forgetting the keys seen so far lets two voices each have their own 'attack', while a repeat
  // inside one voice is still caught.
  void startSection(Section s) {
    section_ = s;
    seen_.clear();
  }

  // A section header with `names` names after the keyword; returns the first one.
  std::string sectionTitle(const Line& ln, size_t names) {
    const Token& key = ln.tokens[0];
    if (names == 0) {
      if (ln.tokens.size() > 1) fail(ln, ln.tokens[1], "'" + key.text + "' takes no name");
      return {};
    }
    // The missing name is reported after the last token present, so 'channel lead' points behind
    // 'lead'.
    if (ln.tokens.size() < names + 1) {
      const Token& last = ln.tokens.back();
      fail(ln.number, last.col + static_cast<int>(last.text.size()),
           names == 1 ? "'" + key.text + "' needs a name" : "'" + key.text + "' needs a name and an instrument");
    }
    if (ln.tokens.size() > names + 1) fail(ln, ln.tokens[names + 1], "unexpected '" + ln.tokens[names + 1].text + "'");
    for (size_t i = 1; i <= names; ++i) {
      const Token& n = ln.tokens[i];
      for (char c : n.text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
          fail(ln, n, "the name '" + n.text + "' may hold only letters, digits and '_'");
      // A lane starts with its channel's name, and parseLine tests header keys before it looks at
      // the section. A channel called 'level' would have its steps read as a level.
      if (isTopKey(n.text)) fail(ln, n, "'" + n.text + "' is a reserved word");
    }
    return ln.tokens[1].text;
  }

  void requireKind(const Line& ln, Kind k, const char* what) const {
    if (def_.kind != k) fail(ln, ln.tokens[0], std::string("'") + ln.tokens[0].text + "' " + what);
  }

  static bool isTopKey(const std::string& k) {
    static const std::set<std::string> kTop = {"kind",           "id",    "what",  "seed",   "level", "tempo",
                                               "steps_per_beat", "swing", "order", "length", "xfade"};
    return kTop.count(k) > 0;
  }

  // Decides by the first word in a fixed order: section headers, then keys of the table's header,
  // then whatever the current section accepts. Each header checks the kind and its names before it
  // switches section and appends the element that later lines reach through back().
  void parseLine(const Line& ln) {
    const Token& key = ln.tokens[0];
    if (key.quoted) fail(ln, key, "a line starts with a parameter name, not a quoted text");
    const std::string& k = key.text;

    // Section headers.
    if (k == "voice") {
      requireKind(ln, Kind::Effect, "sections belong to effect tables");
      sectionTitle(ln, 0);
      startSection(Section::Voice);
      def_.voices.emplace_back();
      return;
    }
    if (k == "instrument") {
      requireKind(ln, Kind::Music, "sections belong to music tables");
      std::string name = sectionTitle(ln, 1);
      // Names are what lanes, channels and the order refer to, so a duplicate would leave it open
      // which element is meant. Channels and blocks get the same check below.
      for (const auto& in : def_.song.instruments)
        if (in.name == name)
          fail(ln, ln.tokens[1],
               "a second instrument named '" + name + "' (first on line " + std::to_string(in.pos.line) + ")");
      startSection(Section::Instrument);
      Instrument in;
      in.name = name;
      in.pos = {ln.number, key.col};
      def_.song.instruments.push_back(in);
      return;
    }
    if (k == "channel") {
      // "channel NAME INSTRUMENT"
      requireKind(ln, Kind::Music, "sections belong to music tables");
      std::string name = sectionTitle(ln, 2);
      for (const auto& ch : def_.song.channels)
        if (ch.name == name)
          fail(ln, ln.tokens[1],
               "a second channel named '" + name + "' (first on line " + std::to_string(ch.pos.line) + ")");
      startSection(Section::Channel);
      Channel ch;
      ch.name = name;
      ch.instrument = ln.tokens[2].text;
      // Points at the instrument's name, not at the keyword, because finishSong uses this position
      // to report an unknown instrument.
      ch.pos = {ln.number, ln.tokens[2].col};
      def_.song.channels.push_back(ch);
      return;
    }
    if (k == "block") {
      requireKind(ln, Kind::Music, "sections belong to music tables");
      std::string name = sectionTitle(ln, 1);
      for (const auto& b : def_.song.blocks)
        if (b.name == name)
          fail(ln, ln.tokens[1],
               "a second block named '" + name + "' (first on line " + std::to_string(b.pos.line) + ")");
      startSection(Section::Block);
      Block b;
      b.name = name;
      b.pos = {ln.number, key.col};
      def_.song.blocks.push_back(b);
      // Keeps pendingLanes_ in step with song.blocks: entry b holds the raw lanes of block b. Both
      // must grow together, as finishSong walks them with one index.
      pendingLanes_.emplace_back();
      return;
    }
    if (k == "bed") {
      requireKind(ln, Kind::Ambient, "sections belong to ambient tables");
      sectionTitle(ln, 0);
      startSection(Section::Bed);
      def_.ambience.beds.emplace_back();
      return;
    }
    if (k == "events") {
      requireKind(ln, Kind::Ambient, "sections belong to ambient tables");
      sectionTitle(ln, 0);
      startSection(Section::Events);
      def_.ambience.events.emplace_back();
      return;
    }

    // Tested in each section, not just at the top, so that a misplaced 'level' gets a message
    // about where it belongs, and so that 'order' works after the blocks. The section stays as it
    // was.
    if (isTopKey(k)) {
      parseTop(ln);
      return;
    }
    switch (section_) {
      case Section::Top: fail(ln, key, "unknown parameter '" + k + "' in the table's header");
      case Section::Voice: {
        EffectVoice& v = def_.voices.back();
        if (k == "delay") {
          noteOnce(ln);
          v.delay = single(ln, 0.0f, 60.0f);
        } else if (!parseEcho(ln, v.echo)) {
          parseVoiceKey(ln, v.voice);
        }
        return;
      }
      // The echo keys go unhandled here on purpose: parseVoiceKey answers them with a hint to use
      // the channel's echo.
      case Section::Instrument: parseVoiceKey(ln, def_.song.instruments.back().voice); return;
      case Section::Channel: parseChannelKey(ln, def_.song.channels.back()); return;
      case Section::Block: parseLane(ln); return;
      case Section::Bed: {
        BedLayer& b = def_.ambience.beds.back();
        if (!parseEcho(ln, b.echo)) parseVoiceKey(ln, b.voice);
        return;
      }
      case Section::Events: parseEventKey(ln, def_.ambience.events.back()); return;
    }
  }

  // Stores one header parameter. Apart from 'order', each must stand before the first section and
  // may be given once.
  void parseTop(const Line& ln) {
    const Token& key = ln.tokens[0];
    const std::string& k = key.text;
    if (section_ != Section::Top && k != "order")
      fail(ln, key, "'" + k + "' belongs to the table's header, before the first section");
    // Repeated 'order' lines are allowed and add up, so a long song can be spread over several
    // lines.
    if (k != "order") {
      auto [it, fresh] = topSeen_.emplace(k, ln.number);
      if (!fresh) fail(ln, key, "'" + k + "' is given twice (first on line " + std::to_string(it->second) + ")");
    }
    if (k == "kind") {
      wantCount(ln, 1);  // read by findKind
    } else if (k == "id") {
      wantCount(ln, 1);
      // A quoted "none" falls through to integer() and is refused as not being a number.
      if (ln.tokens[1].text == "none" && !ln.tokens[1].quoted) {
        if (def_.kind != Kind::Effect) fail(ln, ln.tokens[1], "'id none' is for effects a scene plays itself");
        def_.id = SoundDef::kNoId;
      } else {
        // This range is wider than the set of ids in kPlayedIds; buildIndex does the exact check
        // later, and uses idPos to point its message at this value.
        def_.id = integer(ln, ln.tokens[1], kFirstId, kLastId);
      }
      def_.idPos = {ln.number, ln.tokens[1].col};
      idSeen_ = true;
    } else if (k == "what") {
      wantCount(ln, 1);
      // Refusing an empty text here lets finish() take an empty 'what' as proof that the line is
      // absent.
      if (ln.tokens[1].text.empty()) fail(ln, ln.tokens[1], "'what' needs a description");
      def_.what = ln.tokens[1].text;
    } else if (k == "seed") {
      wantCount(ln, 1);
      // The upper limit is the largest 32-bit int, since integer() returns an int.
      def_.seed = static_cast<std::uint64_t>(integer(ln, ln.tokens[1], 0, 2147483647));
    } else if (k == "level") {
      def_.level = single(ln, -60.0f, -1.0f);
      // Remembers that a level was given, so finish() does not replace it with the default of the
      // kind.
      levelSeen_ = true;
    } else if (k == "tempo") {
      requireKind(ln, Kind::Music, "applies to music only");
      def_.song.tempo = single(ln, 20.0f, 400.0f);
    } else if (k == "steps_per_beat") {
      requireKind(ln, Kind::Music, "applies to music only");
      wantCount(ln, 1);
      def_.song.stepsPerBeat = integer(ln, ln.tokens[1], 1, 16);
    } else if (k == "swing") {
      requireKind(ln, Kind::Music, "applies to music only");
      def_.song.swing = single(ln, 0.0f, 0.5f);
    } else if (k == "order") {
      requireKind(ln, Kind::Music, "applies to music only");
      if (ln.tokens.size() < 2) fail(ln.number, key.col + 5, "'order' needs at least one block name");
      for (size_t i = 1; i < ln.tokens.size(); ++i) parseOrderToken(ln, ln.tokens[i]);
    } else if (k == "length") {
      requireKind(ln, Kind::Ambient, "applies to ambient loops only (music takes its length from the order)");
      def_.ambience.length = single(ln, 1.0f, 600.0f);
    } else if (k == "xfade") {
      requireKind(ln, Kind::Ambient, "applies to ambient loops only");
      def_.ambience.xfade = single(ln, 0.01f, 30.0f);
      // The crossfade can only be judged against the length, which may come on a later line, so
      // its position is kept for finish().
      xfadePos_ = {ln.number, ln.tokens[1].col};
    }
  }

  // Shared by voices, instruments, beds and events. The checks run from general to specific:
  // unknown key, key this section cannot use, echo key, repeated key. Only then is a value read
  // and stored.
  void parseVoiceKey(const Line& ln, VoiceParams& v) {
    const Token& key = ln.tokens[0];
    const std::string& k = key.text;
    if (!isVoiceKey(k) && !isEchoKey(k)) fail(ln, key, "unknown parameter '" + k + "' in " + sectionName(section_));
    if (const char* why = forbiddenReason(section_, k)) fail(ln, key, "'" + k + "' " + why);
    // Reached only for instruments, because the other callers try parseEcho first.
    if (isEchoKey(k)) fail(ln, key, "'" + k + "' does not apply to an instrument: set the echo on its channel");
    noteOnce(ln);
    if (const NumKey* nk = findVoiceNum(k)) {
      // 'freq' and 'note' set the same field, so with both present the later line would win
      // silently. Each of the two looks for the other, which catches them in either order.
      if (k == "freq" && seen_.count("note"))
        fail(ln, key, "give 'freq' or 'note', not both (note on line " + std::to_string(seen_["note"]) + ")");
      v.*(nk->field) = single(ln, nk->lo, nk->hi);
      return;
    }
    if (k == "wave") {
      wantCount(ln, 1);
      const Token& t = ln.tokens[1];
      if (t.text == "square") v.wave = Wave::Square;
      else if (t.text == "triangle") v.wave = Wave::Triangle;
      else if (t.text == "saw") v.wave = Wave::Saw;
      else if (t.text == "sine") v.wave = Wave::Sine;
      else if (t.text == "noise") v.wave = Wave::Noise;
      else fail(ln, t, "unknown wave '" + t.text + "' (square, triangle, saw, sine or noise)");
    } else if (k == "note") {
      wantCount(ln, 1);
      if (seen_.count("freq"))
        fail(ln, key, "give 'freq' or 'note', not both (freq on line " + std::to_string(seen_["freq"]) + ")");
      float midi = 0.0f;
      if (!parseNoteName(ln.tokens[1].text, midi))
        fail(ln, ln.tokens[1], "'" + ln.tokens[1].text + "' is not a note name (such as A4, C#3, Eb5)");
      // Equal temperament around A4, MIDI note 69 at 440 Hz. C4 is note 60, so the factor is
      // 2^(-9/12), about 0.595, which gives about 261.6 Hz.
      v.freq = 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
    } else if (k == "arp") {
      if (ln.tokens.size() < 2) fail(ln.number, key.col + 3, "'arp' needs at least one step in semitones");
      // The steps given replace the list already there and do not extend it.
      v.arp.clear();
      for (size_t i = 1; i < ln.tokens.size(); ++i) v.arp.push_back(number(ln, ln.tokens[i], -48.0f, 48.0f));
    }
  }

  // Returns false without touching anything when the line is not an echo key, so callers can go on
  // to their own keys. True means the line is used up.
  bool parseEcho(const Line& ln, EchoParams& e) {
    const std::string& k = ln.tokens[0].text;
    if (!isEchoKey(k)) return false;
    noteOnce(ln);
    if (k == "echo") e.mix = single(ln, 0.0f, 1.0f);
    else if (k == "echo_time") e.time = single(ln, 0.01f, 4.0f);
    else e.feedback = single(ln, 0.0f, 0.9f);
    return true;
  }

  void parseChannelKey(const Line& ln, Channel& ch) {
    const Token& key = ln.tokens[0];
    const std::string& k = key.text;
    if (parseEcho(ln, ch.echo)) return;
    if (k == "volume") {
    } else if (k == "volume") {
      noteOnce(ln);
      ch.volume = single(ln, 0.0f, 2.0f);
    } else if (k == "transpose") {
      noteOnce(ln);
      ch.transpose = single(ln, -48.0f, 48.0f);
    } else if (k == "echo_steps") {
      noteOnce(ln);
      ch.echoSteps = single(ln, 0.0f, 64.0f);
    } else {
      fail(ln, key, "unknown parameter '" + k + "' in a channel");
    }
  }

  // Handles the timing and spread keys of the layer itself and passes the rest to parseVoiceKey,
  // which also reports unknown names.
  void parseEventKey(const Line& ln, EventLayer& ev) {
    const Token& key = ln.tokens[0];
    const std::string& k = key.text;
    if (parseEcho(ln, ev.echo)) return;
    if (k == "interval") {
      noteOnce(ln);
      wantCount(ln, 2);
      ev.intervalMin = number(ln, ln.tokens[1], 0.005f, 120.0f);
      ev.intervalMax = number(ln, ln.tokens[2], 0.005f, 120.0f);
      // Equal ends are accepted and give a fixed interval; the same goes for 'burst'.
      if (ev.intervalMax < ev.intervalMin)
        fail(ln, ln.tokens[2], "the upper end of 'interval' lies below its lower end");
    } else if (k == "burst") {
      noteOnce(ln);
      wantCount(ln, 2);
      ev.burstMin = integer(ln, ln.tokens[1], 1, 64);
      ev.burstMax = integer(ln, ln.tokens[2], 1, 64);
      if (ev.burstMax < ev.burstMin) fail(ln, ln.tokens[2], "the upper end of 'burst' lies below its lower end");
    } else if (k == "burst_gap") {
      noteOnce(ln);
      ev.burstGap = single(ln, 0.001f, 10.0f);
    } else if (k == "burst_slide") {
      noteOnce(ln);
      ev.burstSlide = single(ln, -24.0f, 24.0f);
    } else if (k == "pitch_spread") {
      noteOnce(ln);
      ev.pitchSpread = single(ln, 0.0f, 48.0f);
    } else if (k == "volume_spread") {
      noteOnce(ln);
      ev.volumeSpread = single(ln, 0.0f, 1.0f);
    } else {
      parseVoiceKey(ln, ev.voice);
    }
  }

  // A line of a block: a channel name, then one token per step.
  void parseLane(const Line& ln) {
    // The channel name is stored unchecked, since the channel may be defined further down;
    // finishSong looks it up.
    PendingLane lane;
    lane.channel = ln.tokens[0].text;
    lane.pos = {ln.number, ln.tokens[0].col};
    for (size_t i = 1; i < ln.tokens.size(); ++i) {
      const Token& t = ln.tokens[i];
      if (t.text == "|") continue;  // bar line, for the eye only
      lane.steps.push_back(parseStep(ln, t));
    }
    // Belongs to the newest block, as only a 'block' header leads into this section.
    pendingLanes_.back().push_back(std::move(lane));
  }

  // Turns one token into a step. '.' and '-' must stand alone; with a velocity, as in '-:5', they
  // are taken for a note name and refused.
  Step parseStep(const Line& ln, const Token& t) const {
    Step s;
    if (t.quoted) fail(ln, t, "a step is a note, '.', '-' or 'x', not a quoted text");
    if (t.text == ".") return s;
    if (t.text == "-") {
      s.kind = Step::Kind::Off;
      return s;
    }
    std::string_view body = t.text;
    size_t colon = body.find(':');
    if (colon != std::string_view::npos) {
      std::string_view vel = body.substr(colon + 1);
      // Exactly one digit may follow the colon, and the error points at that place inside the
      // token. A velocity applies to the whole chord: "C4+E4:6" strikes both notes at 6 / 9.
      if (vel.size() != 1 || vel[0] < '1' || vel[0] > '9')
        fail(ln.number, t.col + static_cast<int>(colon) + 1,
             "a step's velocity is one digit from 1 to 9 (got '" + std::string(vel) + "')");
      // Maps 1 to 9 onto about 0.11 to 1.0. Zero is not accepted, so a struck step cannot be given
      // a velocity of nothing.
      s.velocity = static_cast<float>(vel[0] - '0') / 9.0f;
      body = body.substr(0, colon);
    }
    if (body == "x") {
      s.kind = Step::Kind::Trigger;
      return s;
    }
    s.kind = Step::Kind::Notes;
    size_t start = 0;
    // The "<=" makes one more pass when the text ends in '+' or is empty. The name is then empty
    // and fails, so "C4+" and ":5" are errors, not shortened chords.
    while (start <= body.size()) {
      size_t plus = body.find('+', start);
      if (plus == std::string_view::npos) plus = body.size();
      std::string_view name = body.substr(start, plus - start);
      float midi = 0.0f;
      if (!parseNoteName(name, midi))
        fail(ln.number, t.col + static_cast<int>(start),
             "'" + std::string(name) +
                 "' is not a step: write a note (C4, F#3, Bb2, chords as "
                 "C4+E4+G4), '.' to hold, '-' to stop or 'x' to strike");
      s.notes.push_back(midi);
      start = plus + 1;
    }
    return s;
  }

  // Reads blocks that play together, joined by '&', each with an optional transposition.
  // "verse+5&drums" becomes one entry of two parts: verse up 5 semitones, and drums at 0.
  void parseOrderToken(const Line& ln, const Token& t) {
    OrderEntry e;
    e.pos = {ln.number, t.col};
    size_t start = 0;
    const std::string& s = t.text;
    while (start <= s.size()) {
      size_t amp = s.find('&', start);
      if (amp == std::string::npos) amp = s.size();
      std::string part = s.substr(start, amp - start);
      // Without a sign this is npos, and substr(0, npos) below takes the whole part as the name.
      size_t sign = part.find_first_of("+-");
      PendingPart pp;
      pp.name = part.substr(0, sign);
      pp.col = t.col + static_cast<int>(start);
      if (pp.name.empty()) fail(ln.number, pp.col, "'" + s + "' names no block");
      if (sign != std::string::npos) {
        // A '+' is dropped because from_chars does not accept it; a '-' stays as part of the
        // number. "verse-3" leaves "-3" to parse. A bare sign leaves no digits and is refused.
        std::string num = part.substr(sign + (part[sign] == '+' ? 1 : 0));
        int v = 0;
        auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
        if (ec != std::errc() || p != num.data() + num.size() || v < -48 || v > 48)
          fail(ln.number, pp.col + static_cast<int>(sign),
               "'" + part + "': a transposition is a whole number of semitones from -48 to 48");
        pp.transpose = static_cast<float>(v);
      }
      e.parts.push_back({-1, pp.transpose});
      // order.size() is the index that e will have once it is pushed after the loop. Indices are
      // stored rather than pointers, because both vectors may move their elements as they grow.
      pendingOrder_.push_back({def_.song.order.size(), e.parts.size() - 1, pp, ln.number});
      start = amp + 1;
    }
    def_.song.order.push_back(e);
  }

  void finish() {
    const int lastLine = lines_.empty() ? 1 : lines_.back().number;
    if (!idSeen_) fail(1, 1, "the table has no 'id'");
    if (def_.what.empty()) fail(1, 1, "the table has no 'what' (a line saying what the sound is for)");
    // Waits until now so that the default follows the kind and never overrides a given level.
    if (!levelSeen_) def_.level = defaultLevel(def_.kind);
    switch (def_.kind) {
      case Kind::Effect:
        if (def_.voices.empty()) fail(lastLine, 1, "an effect needs at least one 'voice'");
        break;
      case Kind::Music: finishSong(lastLine); break;
      case Kind::Ambient:
        if (def_.ambience.beds.empty() && def_.ambience.events.empty())
          fail(lastLine, 1, "an ambient loop needs at least one 'bed' or 'events' layer");
        if (def_.ambience.xfade * 2.0f > def_.ambience.length)
          fail(xfadePos_.line ? xfadePos_.line : 1, xfadePos_.line ? xfadePos_.col : 1,
               "'xfade' must be at most half the loop's length");
        break;
    }
  }

  // Resolves names to indices in an order that matters: channels to instruments, then lanes to
  // channels, then the order to blocks. The last step compares block lengths and channels, which
  // exist only after the second.
  void finishSong(int lastLine) {
    Song& song = def_.song;
    if (song.channels.empty()) fail(lastLine, 1, "a music table needs at least one 'channel'");
    for (size_t i = 0; i < song.channels.size(); ++i) {
      Channel& ch = song.channels[i];
      for (size_t j = 0; j < song.instruments.size(); ++j)
        if (song.instruments[j].name == ch.instrument) ch.instrumentIndex = static_cast<int>(j);
      // Still negative when no instrument matched the name.
      if (ch.instrumentIndex < 0)
        fail(ch.pos.line, ch.pos.col, "channel '" + ch.name + "' plays an unknown instrument '" + ch.instrument + "'");
    }
    for (size_t b = 0; b < song.blocks.size(); ++b) {
      Block& block = song.blocks[b];
      if (pendingLanes_[b].empty()) fail(block.pos.line, block.pos.col, "block '" + block.name + "' has no steps");
      std::map<int, SourcePos> firstLine;
      for (PendingLane& lane : pendingLanes_[b]) {
        int ci = -1;
        for (size_t c = 0; c < song.channels.size(); ++c)
          if (song.channels[c].name == lane.channel) ci = static_cast<int>(c);
        if (ci < 0)
          fail(lane.pos.line, lane.pos.col, "unknown channel '" + lane.channel + "' in block '" + block.name + "'");
        // Lines for the same channel are joined in file order, so 16 steps can be written as two
        // lines of 8. Using the channel's index as the key also groups lines that are interleaved
        // with other channels.
        auto& steps = block.lanes[ci];
        steps.insert(steps.end(), lane.steps.begin(), lane.steps.end());
        // emplace keeps the first position, so a wrong length is reported where the channel first
        // appears in the block.
        firstLine.emplace(ci, lane.pos);
      }
      // -1 marks that no lane has been measured. The lane with the lowest channel index then sets
      // the length, and each other lane must match it; nothing is padded.
      block.steps = -1;
      int refChannel = -1;
      for (const auto& [ci, steps] : block.lanes) {
        if (block.steps < 0) {
          block.steps = static_cast<int>(steps.size());
          refChannel = ci;
        } else if (static_cast<int>(steps.size()) != block.steps) {
          SourcePos p = firstLine[ci];
          fail(p.line, p.col,
               "block '" + block.name + "': channel '" + song.channels[ci].name + "' has " +
                   std::to_string(steps.size()) + " steps, channel '" + song.channels[refChannel].name + "' has " +
                   std::to_string(block.steps));
        }
      }
      // Happens when the lanes hold only bar lines or just a channel name.
      if (block.steps == 0) fail(block.pos.line, block.pos.col, "block '" + block.name + "' has no steps");
    }
    if (song.order.empty()) fail(lastLine, 1, "a music table needs an 'order' of blocks");
    // Runs through the parts as they were written, so when a part is reached, the earlier parts of
    // the same entry already have their block index.
    for (const PendingOrder& po : pendingOrder_) {
      int bi = -1;
      for (size_t b = 0; b < song.blocks.size(); ++b)
        if (song.blocks[b].name == po.part.name) bi = static_cast<int>(b);
      if (bi < 0) fail(po.line, po.part.col, "'order' names an unknown block '" + po.part.name + "'");
      OrderEntry& e = song.order[po.entry];
      e.parts[po.part_index].block = bi;
      // Compares this part with each earlier one, which covers each pair once. Naming a block
      // twice in one entry fails here too, since its channels then meet themselves.
      for (size_t j = 0; j < po.part_index; ++j)
        for (const auto& lane : song.blocks[bi].lanes)
          if (song.blocks[e.parts[j].block].lanes.count(lane.first))
            fail(po.line, po.part.col,
                 "channel '" + song.channels[lane.first].name + "' plays in both '" +
                     song.blocks[e.parts[j].block].name + "' and '" + song.blocks[bi].name +
                     "'; blocks played together must use different channels");
      // Part 0 is the yardstick for the rest. For part 0 itself this compares the block with
      // itself and passes.
      const Block& first = song.blocks[e.parts[0].block];
      if (first.steps != song.blocks[bi].steps)
        fail(po.line, po.part.col,
             "blocks played together must be equally long: '" + song.blocks[bi].name + "' has " +
                 std::to_string(song.blocks[bi].steps) + " steps, '" + first.name + "' has " +
                 std::to_string(first.steps));
    }
  }

  // A lane as written, with the channel still a name.
  struct PendingLane {
    std::string channel;
    SourcePos pos;
    std::vector<Step> steps;
  };
  // A part of an order entry before its block is known. The transposition is already copied into
  // the entry, so only the name and column are needed later.
  struct PendingPart {
    std::string name;
    float transpose = 0.0f;
    int col = 0;
  };
  // Says which entry and which part of it is to receive the block index, along with the line to
  // blame if the name is unknown.
  struct PendingOrder {
    size_t entry;
    size_t part_index;
    PendingPart part;
    int line;
  };

  std::string_view text_;
  std::string file_;
  std::vector<Line> lines_;
  SoundDef def_;
  Section section_ = Section::Top;
  // Keys of the current section with the line that gave them; emptied at each section header.
  std::map<std::string, int> seen_;
  // The same for the table's header, kept apart because it must last through all sections.
  std::map<std::string, int> topSeen_;
  // One list per block, in the order of song.blocks.
  std::vector<std::vector<PendingLane>> pendingLanes_;
  std::vector<PendingOrder> pendingOrder_;
  SourcePos xfadePos_;
  bool idSeen_ = false;
  bool levelSeen_ = false;
};

}  // namespace

// Parses a table from memory. fileName is not opened; it appears in error messages and becomes
// def.file, from which the index later derives the output name.
SoundDef parseSound(std::string_view text, const std::string& fileName) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // editors' byte-order mark
  SoundDef def = Parser(text, fileName).run();
  def.file = fileName;
  return def;
}

// Opened in binary so the bytes arrive unchanged; splitLines deals with Windows line endings.
// Failures to open or read are thrown as SynthError at 1:1, in the same form as mistakes in the
// text.
SoundDef loadSound(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SynthError(path, 1, 1, "cannot open the file");
  std::ostringstream ss;
  ss << in.rdbuf();
  // Only bad() is tested, so an empty file passes and is then reported by the parser as naming no
  // kind.
  if (in.bad()) throw SynthError(path, 1, 1, "cannot read the file");
  return parseSound(ss.str(), path);
}

}  // namespace qb::synth
