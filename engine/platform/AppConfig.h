#pragma once
// What the command line asks for.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct AppConfig {
  bool headless = false;                ///< no window, no audio device, fixed frame time
  std::optional<long long> frames;      ///< stop after this many frames
  std::optional<double> seconds;        ///< stop after this much game time, seconds
  std::optional<int> scene;             ///< start scene (build index 0 to 6)
  std::optional<std::uint64_t> seed;    ///< seed of the play stream
  std::string dataDir;                  ///< persistent data folder override
  bool log = false;                     ///< echo the debug log to the console
  bool stats = false;                   ///< print frame, step, draw and present times and the state checksum at exit
  std::string screenshot;               ///< PNG path for the last frame (or every Nth)
  int screenshotEvery = 0;              ///< with screenshot: write every Nth frame (0: only last)
  std::string inputScript;              ///< scripted input to play
  std::string recordInput;              ///< where to record the input played
  std::vector<std::string> assetRoots;  ///< extra asset folders searched first
  std::string ads = "house";            ///< ad backend behaviour: "house", "never" or "fail"
  std::vector<std::string> positional;  ///< sub-commands ("save show")
  bool autoplay = false;                ///< the game plays itself through its controls (the game reads it)
  bool daily = false;                   ///< start the day's daily run (the game reads it)
  std::string date;                     ///< with daily: the day, YYYY-MM-DD in UTC ("" is today)
  bool help = false;
};

/// Parses argv. Returns an error line naming the bad option or value, or "" on success.
std::string parseCommandLine(int argc, const char* const* argv, AppConfig& out);
/// Whether `s` is a real day written YYYY-MM-DD (1970 on; 2024-02-29 yes, 2023-02-29 no).
bool isCalendarDate(const std::string& s);
/// The usage text printed by --help and after a bad option.
std::string usageText();

}  // namespace qb
