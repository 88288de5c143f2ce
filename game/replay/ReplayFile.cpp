/*
 * Turns a replay into text and back. format() writes the lines in a fixed order and ends with a
 * hash of everything before it; parse() walks the same order with one cursor and throws at the
 * first line that does not fit, so a ReplayFile is returned only when the whole text was accepted.
 * load() adds the bounded file read in front of parse(). The two sides mirror each other, so a
 * change to a line in one needs the same change in the other, and a new kVersion if the layout
 * differs.
 */
#include "game/replay/ReplayFile.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/core/DataError.h"
#include "engine/core/FileRead.h"
#include "engine/input/InputScript.h"
#include "game/settings/SaveData.h"

namespace game {
namespace {

// Detects accidental damage to the file. The loop takes bytes as unsigned char, so the result does
// not depend on whether plain char is signed.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex64(std::uint64_t v) {
  // Sixteen digits and the terminating zero. Leading zeros are kept, so 42 becomes
  // 000000000000002a, and the checksum and check lines can insist on exactly 16 digits.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Clock values travel as bit patterns because decimal text could round them, and a replay must
// start from identical values. A float fills only the low 32 bits: 1.0f is written as
// 000000003f800000, a double 1.0 as 3ff0000000000000. Types must be 4 or 8 bytes wide.
template <class T>
std::uint64_t bitsOf(T v) {
  if constexpr (sizeof(T) == 8) {
    std::uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
  } else {
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
  }
}

// Inverse of bitsOf. T must be the type that was written, since the text does not record whether a
// value was a float or a double; for a float the upper 32 bits are dropped.
template <class T>
T fromBits(std::uint64_t b) {
  T v;
  if constexpr (sizeof(T) == 8) {
    std::memcpy(&v, &b, 8);
  } else {
    const std::uint32_t n = static_cast<std::uint32_t>(b);
    std::memcpy(&v, &n, 4);
  }
  return v;
}

// Accepts 1 to 16 digits and nothing else: from_chars takes no leading space or 0x, and the end
// pointer test refuses trailing characters. Sixteen digits are the most 64 bits can hold, so the
// value cannot overflow.
bool parseHex(std::string_view s, std::uint64_t& out) {
  if (s.empty() || s.size() > 16) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, 16);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

template <class T>
bool parseInt(std::string_view s, T& out) {
  // An overflow for T comes back as an error code, and text such as 12x fails because parsing
  // stops before the end.
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits at every single space, so two spaces in a row yield an empty word between them, which
// makes the word counts in parse() fail. A trailing space adds no word. The views point into the
// caller's text and must not outlive it.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    size_t j = line.find(' ', i);
    if (j == std::string_view::npos) j = line.size();
    out.push_back(line.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// A name of a key or preference: printable, no spaces.
bool plainWord(std::string_view w) {
  if (w.empty() || w.size() > 64) return false;
  for (unsigned char c : w)
    if (c <= ' ' || c >= 127) return false;
  return true;
}

}  // namespace

std::string ReplayFile::fileName() const { return started + "-" + std::to_string(seed) + kExtension; }

std::string ReplayFile::format() const {
  std::string s = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
  s += "build " + build + "\n";
  s += "started " + started + "\n";
  s += "seed " + std::to_string(seed) + "\n";
  // The twelve values are read back by position in parse(). Those at indexes 6, 7 and 9
  // (frameCount, heldFrames, stepCount) are decimal counts; the others are bit patterns.
  const qb::Time& t = clock;
  s += "clock " + hex64(bitsOf(t.time)) + " " + hex64(bitsOf(t.frameTime)) + " " + hex64(bitsOf(t.fixedTime)) + " " +
       hex64(bitsOf(t.deltaTime)) + " " + hex64(bitsOf(t.unscaledDeltaTime)) + " " + hex64(bitsOf(t.timeScale)) + " " +
       std::to_string(t.frameCount) + " " + std::to_string(t.heldFrames) + " " + hex64(bitsOf(t.uiTime)) + " " +
       std::to_string(t.stepCount) + " " + hex64(bitsOf(t.stepAlpha)) + " " + hex64(bitsOf(accumulator)) + "\n";
  s += "random " + hex64(playRandom) + " " + hex64(cosmeticRandom) + "\n";
  s += "device " + device + "\n";
  s += "held";
  for (const std::string& k : held) s += " " + k;
  s += "\n";
  s += "ads " + adsMode + " " + (adsInitialized ? "1 " : "0 ") + hex64(bitsOf(adsReadyAt)) +
       (adsReadyReported ? " 1\n" : " 0\n");
  s += "save ";
  static const char* digits = "0123456789abcdef";
  // Unsigned, so the shift gives 0 to 15 for every byte: 0xa7 is written as a7.
  for (unsigned char c : save) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  s += "\n";
  for (const auto& [k, v] : prefs) s += "pref " + k + " " + std::to_string(v) + "\n";
  s += "summary " + summary + "\n";
  s += "checksum " + hex64(checksum) + "\n";
  // The byte count lets the reader take the input as one block, without searching for where it
  // stops.
  s += "input " + std::to_string(input.size()) + "\n";
  s += input;
  // The hash is computed before this line is appended, so it covers every byte up to the word
  // check. Any new line must be added above.
  s += "check " + hex64(fnv1a(s)) + "\n";
  return s;
}

ReplayFile ReplayFile::parse(std::string_view text, const std::string& fileName) {
  int lineNo = 0;
  // Does not return: it throws with the current line number, so the code after each call may rely
  // on the tested condition.
  auto fail = [&](const std::string& why) -> void {
    throw qb::DataError(fileName + ": damaged (line " + std::to_string(lineNo) + ": " + why + ")");
  };
  if (text.size() > kMaxFileBytes) {
    lineNo = 1;
    fail("larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
  }
  size_t pos = 0;
  // The next line without its newline; a file ends with a newline.
  auto next = [&]() -> std::string_view {
    ++lineNo;
    const size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) fail(pos >= text.size() ? "the file ends early" : "the last line has no end");
    std::string_view l = text.substr(pos, nl - pos);
    // The cursor ends at most at text.size(), which keeps the later subtraction text.size() - pos
    // from wrapping around.
    pos = nl + 1;
    if (l.find('\0') != std::string_view::npos || l.find('\r') != std::string_view::npos) fail("a stray control byte");
    return l;
  };
  // A line "<word> ..." with the words after it.
  auto field = [&](const char* name) {
    std::vector<std::string_view> w = words(next());
    if (w.empty() || w[0] != name) fail(std::string("expected the \"") + name + "\" line");
    w.erase(w.begin());
    return w;
  };

  ReplayFile r;
  {
    auto w = words(next());
    int version = 0;
    if (w.size() != 2 || w[0] != kMagic || !parseInt(w[1], version)) fail("not a replay file");
    // Tested before any other line is read, so a file of another version is reported as such and
    // not as a malformed field.
    if (version != kVersion)
      fail("version " + std::to_string(version) + " is not read by this build (it reads version " +
           std::to_string(kVersion) + ")");
  }
  auto one = [&](const char* name) {
    auto w = field(name);
    if (w.size() != 1 || !plainWord(w[0])) fail(std::string("expected \"") + name + " <value>\"");
    return std::string(w[0]);
  };
  r.build = one("build");
  r.started = one("started");
  if (r.started.size() != 20 || r.started[4] != '-' || r.started[10] != 'T' || r.started.back() != 'Z')
    fail("the start time must read like 2027-01-05T06-01-02Z");
  if (!parseInt(one("seed"), r.seed)) fail("the seed must be a whole number");
  {
    auto w = field("clock");
    std::uint64_t b[12];
    bool ok = w.size() == 12;
    // Stops at the first bad value. The entries of b left unset are not used, because fail()
    // throws before they are read.
    for (size_t i = 0; ok && i < 12; ++i) {
      if (i == 6 || i == 7 || i == 9) {
        long long n = 0;
        ok = parseInt(w[i], n) && n >= 0;
        b[i] = static_cast<std::uint64_t>(n);
      } else {
        ok = parseHex(w[i], b[i]);
      }
    }
    if (!ok) fail("expected twelve clock values");
    qb::Time& t = r.clock;
    t.time = fromBits<double>(b[0]);
    t.frameTime = fromBits<double>(b[1]);
    t.fixedTime = fromBits<double>(b[2]);
    t.deltaTime = fromBits<float>(b[3]);
    t.unscaledDeltaTime = fromBits<float>(b[4]);
    t.timeScale = fromBits<float>(b[5]);
    t.frameCount = static_cast<long long>(b[6]);
    t.heldFrames = static_cast<long long>(b[7]);
    t.uiTime = fromBits<double>(b[8]);
    t.stepCount = static_cast<long long>(b[9]);
    t.stepAlpha = fromBits<float>(b[10]);
    r.accumulator = fromBits<double>(b[11]);
    // Written as a negated range so that a NaN, for which each comparison is false, is refused
    // too. Bit patterns can encode NaN or infinity, which parseHex cannot notice.
    if (!(t.frameTime >= 0.0 && t.frameTime < 1e9 && t.heldFrames <= t.frameCount && r.accumulator >= 0.0 &&
          r.accumulator < 1.0))
      fail("the clock values are out of range");
  }
  {
    auto w = field("random");
    if (w.size() != 2 || !parseHex(w[0], r.playRandom) || !parseHex(w[1], r.cosmeticRandom))
      fail("expected two random states");
  }
  r.device = one("device");
  if (r.device != "touch" && r.device != "keyboard" && r.device != "pad") fail("the device is touch, keyboard or pad");
  // A bare held line gives no words and leaves the list empty, which is valid.
  for (std::string_view k : field("held")) {
    if (!plainWord(k) || r.held.size() >= 64) fail("a held key's name is not a name");
    r.held.emplace_back(k);
  }
  {
    auto w = field("ads");
    std::uint64_t at = 0;
    if (w.size() != 4 || (w[0] != "house" && w[0] != "never" && w[0] != "fail") || (w[1] != "0" && w[1] != "1") ||
        !parseHex(w[2], at) || (w[3] != "0" && w[3] != "1"))
      fail("expected \"ads house|never|fail 0|1 <time> 0|1\"");
    r.adsMode = std::string(w[0]);
    r.adsInitialized = w[1] == "1";
    r.adsReadyAt = fromBits<double>(at);
    r.adsReadyReported = w[3] == "1";
  }
  {
    auto w = field("save");
    if (w.size() != 1 || w[0].size() != SaveData::kFileSize * 2) fail("the save must be 314 bytes in hex");
    // Two digits make one byte. The length was fixed above at twice kFileSize, so substr(i, 2) has
    // both digits each time.
    for (size_t i = 0; i < w[0].size(); i += 2) {
      std::uint64_t b = 0;
      if (!parseHex(w[0].substr(i, 2), b)) fail("the save holds a byte that is not hex");
      r.save += static_cast<char>(b);
    }
    std::string why;
    // Decoded only to prove that the bytes form a save; the replay keeps the raw bytes.
    if (!SaveData::decode(r.save, &why)) fail("the save it starts from is not a save: " + why);
  }
  // The number of pref lines is not stored, so the loop reads one line ahead; the line that ends
  // it is the summary line, already in w.
  std::vector<std::string_view> w = words(next());
  while (!w.empty() && w[0] == "pref") {
    int v = 0;
    if (w.size() != 3 || !plainWord(w[1]) || !parseInt(w[2], v)) fail("expected \"pref <key> <whole number>\"");
    if (!r.prefs.emplace(std::string(w[1]), v).second) fail("a preference key given twice");
    if (r.prefs.size() > 256) fail("more than 256 preference keys");
    w = words(next());
  }
  if (w.size() < 2 || w[0] != "summary") fail("expected the \"summary\" line");
  // Puts the spaces back that words() removed; an empty word from a double space restores that
  // double space.
  for (size_t i = 1; i < w.size(); ++i) r.summary += (i > 1 ? " " : "") + std::string(w[i]);
  {
    auto c = field("checksum");
    if (c.size() != 1 || c[0].size() != 16 || !parseHex(c[0], r.checksum)) fail("expected a 16-digit checksum");
  }
  std::size_t inputBytes = 0;
  {
    auto c = field("input");
    if (c.size() != 1 || !parseInt(c[0], inputBytes) || inputBytes > text.size() - pos)
      fail("the input's length is not what the file holds");
  }
  r.input = std::string(text.substr(pos, inputBytes));
  // Without this, the check line would be glued to the last input line.
  if (!r.input.empty() && r.input.back() != '\n') fail("the input does not end with a whole line");
  pos += inputBytes;
  // Marks the end of the hashed range before the check line itself is read, matching what format()
  // hashed.
  const size_t checkedUpTo = pos;
  {
    auto c = field("check");
    std::uint64_t want = 0;
    if (c.size() != 1 || c[0].size() != 16 || !parseHex(c[0], want)) fail("expected the check line");
    if (fnv1a(text.substr(0, checkedUpTo)) != want) fail("the check does not match what the file holds");
  }
  if (pos != text.size()) fail("bytes after the check line");
  // The input lines read as an input file (frames in order, known events).
  try {
    // The stored input has no header, so one is made from the seed. The parsed script is
    // discarded; a failure is rethrown in this file's own wording.
    qb::InputScript::parse(qb::InputScript::header(r.seed) + r.input, fileName);
  } catch (const qb::DataError& e) {
    throw qb::DataError(fileName + ": damaged (its input: " + e.what() + ")");
  }
  return r;
}

ReplayFile ReplayFile::load(const std::string& path) {
  qb::FileRead read = qb::readRegularFile(path, kMaxFileBytes);
  // A missing file gets its own message; every other failure passes on the reader's description.
  switch (read.status) {
    case qb::ReadStatus::Ok: break;
    case qb::ReadStatus::Missing: throw qb::DataError(path + ": no such replay");
    default: throw qb::DataError(path + ": " + read.problem);
  }
  return parse(read.bytes, path);
}

}  // namespace game
