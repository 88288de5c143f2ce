#pragma once
// A replay: everything needed to play one run again frame for frame, in a small text file in the
// data folder's "replays" folder, named "<started>-<seed>.qbreplay" (<started> is the run's UTC
// start, "2027-01-05T06-01-02Z"). Lines, in this order:
//
//   quillbarrow-replay 1
//   build 0.1-3395867abcde            <- the build that made it; another build refuses to play it
//   started 2027-01-05T06-01-02Z
//   seed 42                            <- the seed of the play stream the game was started with
//   clock <12 values>                  <- the world's clocks at the run's start (exact bit patterns)
//   random <play> <cosmetic>           <- both random streams' states at the run's start
//   device touch|keyboard|pad          <- the device used last
//   held A W                           <- game keys held through the gate (may be none)
//   ads house 1 <ready at> 0           <- the video ads' mode and readiness
//   save <628 hex digits>              <- the save file as it was at the gate
//   pref <key> <value>                 <- every preference key, one line each
//   summary <the run's summary line>
//   checksum <16 hex digits>           <- the state checksum of the run's world at its end
//   input <bytes>                      <- then that many bytes of input lines (changes only)
//   check <16 hex digits>              <- a hash of every byte before this line
//
// The reader is strict: any other line, order, size or a wrong check is a damaged file.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Time.h"

namespace game {

struct ReplayFile {
  /// The format version this build reads and writes.
  static constexpr int kVersion = 1;
  /// First word of the first line.
  static constexpr const char* kMagic = "quillbarrow-replay";
  /// Largest replay read, bytes (a run's input is a few kilobytes; hours of play stay under this).
  static constexpr std::size_t kMaxFileBytes = std::size_t{8} << 20;
  /// File name ending.
  static constexpr const char* kExtension = ".qbreplay";

  std::string build;
  std::string started;  ///< "2027-01-05T06-01-02Z"
  std::uint64_t seed = 0;
  qb::Time clock;
  double accumulator = 0.0;  ///< game seconds gathered toward the next physics step
  std::uint64_t playRandom = 0, cosmeticRandom = 0;
  std::string device = "touch";
  std::vector<std::string> held;
  std::string adsMode = "house";  ///< house, never or fail (the --ads option)
  bool adsInitialized = false;
  double adsReadyAt = 0.0;  ///< game time the next video is ready, seconds
  bool adsReadyReported = false;
  std::string save;  ///< the save file's bytes
  std::map<std::string, int> prefs;
  std::string summary;
  std::uint64_t checksum = 0;
  std::string input;  ///< the input file's event lines, frames counted like the world's clock

  /// The file's text.
  std::string format() const;
  /// The file name: "<started>-<seed>.qbreplay".
  std::string fileName() const;
  /// Reads a file's text; `fileName` names it in errors. Throws DataError "file: damaged (...)".
  static ReplayFile parse(std::string_view text, const std::string& fileName);
  /// Reads and parses a file. Throws DataError naming the file.
  static ReplayFile load(const std::string& path);
};

}  // namespace game
