/*
 * Turns the program's arguments into fields of an AppConfig, or into one error sentence for the
 * user. parseCommandLine walks the words once from left to right, handing numbers to the strict
 * helpers and days to isCalendarDate. The first word that is no option starts a sub-command, and
 * from then on words the engine does not know are collected for it. Rules that join two options
 * are checked after the walk.
 */
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/platform/AdService.h"
#include "engine/platform/AppConfig.h"

namespace qb {
namespace {

// Accepts the word only when strtoll uses all of it: for "12x" `end` stops at the x and the result
// is false. errno is zeroed first because strtoll sets it on overflow but never clears it, so an
// old error would refuse a good number. `out` is written only on success.
bool parseLong(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

bool parseULong(const std::string& s, std::uint64_t& out) {
  // The minus sign is refused before the call because strtoull would accept "-1" and return it
  // wrapped, as 18446744073709551615.
  if (s.empty() || s[0] == '-') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  // strtod reads the words "inf" and "nan" without an error. A NaN would also get past a caller's
  // `s <= 0`, since comparing with it gives false, so both are refused here.
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

bool isCalendarDate(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[static_cast<size_t>(i)] < '0' || s[static_cast<size_t>(i)] > '9') return false;
  // With the digits checked above, stoi cannot throw here.
  const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
  if (y < 1970 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month is already known to be 1 to 12, so the index stays inside the table. 2024-02-29
  // passes (2024 divides by 4 and not by 100, limit 29); 2100-02-29 fails (2100 divides by 100 but
  // not by 400, limit 28).
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Nothing ties this text to the parser: a new option or a changed range, such as the 0 to 6 of
// --scene, has to be edited in both places.
std::string usageText() {
  return "usage: quillbarrow [options] [save show | save reset | runs [--json] | dungeon --stage K [--daily [--date "
         "D]] [--png FILE] [--json]]\n"
         "  --headless             no window and no audio device; fixed frame time\n"
         "  --frames N             stop after N frames\n"
         "  --seconds S            stop after S seconds of game time\n"
         "  --scene K              start at scene K (build index 0 to 6)\n"
         "  --seed N               seed of the play random stream\n"
         "  --data-dir DIR         folder for the save, preferences and log\n"
         "  --log                  echo the debug log to the console\n"
         "  --stats                at exit, print frame, step, draw and present times, steps per\n"
         "                         frame, peak memory and the state checksum\n"
         "  --screenshot FILE.png  write the last frame (or every Nth) as a PNG\n"
         "  --screenshot-every N   with --screenshot: write every Nth frame\n"
         "  --input FILE           play scripted input from FILE\n"
         "  --record-input FILE    record the input played (and the seed) to FILE\n"
         "  --assets DIR           search DIR for data files first\n"
         "  --ads MODE             house video ads: house (play), never (never ready), fail (every video fails)\n"
         "  --autoplay             the game plays itself through its controls and prints a summary line\n"
         "  --daily                play the day's daily run (the same dungeon for everyone that day)\n"
         "  --date YYYY-MM-DD      with --daily: the day, in UTC (default today)\n"
         "  --help                 this text\n";
}

// Returns an empty string on success, otherwise the message for the first problem met. Fields are
// filled as the words are read, so after an error `c` already holds the options that came before
// it.
std::string parseCommandLine(int argc, const char* const* argv, AppConfig& c) {
  // Options that take the next word as their value. That word is never another option: a
  // forgotten value must not turn the next option into a file name ("--screenshot --headless").
  static const char* const kTakesValue[] = {
      "--frames",           "--seconds", "--scene",        "--seed",   "--data-dir", "--screenshot",
      "--screenshot-every", "--input",   "--record-input", "--assets", "--ads",      "--date"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Applies only until a sub-command has started. Just a leading "--" counts as another option,
    // so "--seed -5" goes on to the number check and gets its more exact message.
    if (c.positional.empty() && i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) == 0)
      for (const char* opt : kTakesValue)
        if (a == opt) return a + " needs a value before the next option '" + argv[i + 1] + "'";
    // Moves `i` on to the value, so the loop does not read that word again as an option. False
    // means the option was the last word.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") c.headless = true;
    else if (a == "--log") c.log = true;
    else if (a == "--stats") c.stats = true;
    else if (a == "--autoplay") c.autoplay = true;
    else if (a == "--daily" && c.positional.empty()) c.daily = true;
    else if (a == "--help" || a == "-h") c.help = true;
    else if (a == "--frames") {
      long long n;
      if (!value(v)) return "--frames needs a number of frames";
      if (!parseLong(v, n) || n < 1) return "--frames: '" + v + "' is not a positive whole number";
      c.frames = n;
    } else if (a == "--seconds") {
      double s;
      if (!value(v)) return "--seconds needs a number of seconds";
      if (!parseDouble(v, s) || s <= 0) return "--seconds: '" + v + "' is not a positive number";
      c.seconds = s;
    } else if (a == "--scene") {
      long long k;
      if (!value(v)) return "--scene needs a build index";
      // The range is tested on the long long, before the cast to int could cut a large number
      // down.
      if (!parseLong(v, k) || k < 0 || k > 6) return "--scene: '" + v + "' is not a build index 0 to 6";
      c.scene = static_cast<int>(k);
    } else if (a == "--seed") {
      std::uint64_t s;
      if (!value(v)) return "--seed needs a number";
      if (!parseULong(v, s)) return "--seed: '" + v + "' is not a whole number 0 or more";
      c.seed = s;
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return "--data-dir needs a folder";
      c.dataDir = v;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return "--screenshot needs a file name";
      c.screenshot = v;
    } else if (a == "--screenshot-every") {
      long long n;
      if (!value(v)) return "--screenshot-every needs a number of frames";
      if (!parseLong(v, n) || n < 1 || n > 1000000)
        return "--screenshot-every: '" + v + "' is not a positive whole number";
      c.screenshotEvery = static_cast<int>(n);
    } else if (a == "--input") {
      if (!value(v) || v.empty()) return "--input needs a file name";
      c.inputScript = v;
    } else if (a == "--record-input") {
      if (!value(v) || v.empty()) return "--record-input needs a file name";
      c.recordInput = v;
    } else if (a == "--assets") {
      if (!value(v) || v.empty()) return "--assets needs a folder";
      std::error_code ec;
      if (!std::filesystem::is_directory(v, ec)) return "--assets: there is no folder '" + v + "'";
      // Repeated --assets add up in the order given; a repeated --seed or --input keeps its last
      // value.
      c.assetRoots.push_back(v);
    } else if (a == "--date" && c.positional.empty()) {
      if (!value(v)) return "--date needs a day, YYYY-MM-DD";
      if (!isCalendarDate(v)) return "--date: '" + v + "' is not a day written YYYY-MM-DD";
      c.date = v;
    } else if (a == "--ads") {
      AdMode mode;
      if (!value(v)) return "--ads needs house, never or fail";
      // `mode` serves only to check the word; the config stores the word itself.
      if (!parseAdMode(v, mode)) return "--ads: '" + v + "' is not house, never or fail";
      c.ads = v;
    } else if (a.size() > 1 && a[0] == '-' && c.positional.empty()) {
      return "unknown option '" + a + "'";
    } else {
      // After a sub-command's first word, options the engine does not know are the
      // sub-command's own ("dungeon --stage 3"): they pass through in order.
      c.positional.push_back(a);
    }
  }
  // Tested after the loop so that --date may stand before --daily. With a sub-command present the
  // test is skipped.
  if (!c.date.empty() && !c.daily && c.positional.empty()) return "--date needs --daily";
  if (c.screenshotEvery > 0 && c.screenshot.empty()) return "--screenshot-every needs --screenshot FILE.png";
  return "";
}

}  // namespace qb
