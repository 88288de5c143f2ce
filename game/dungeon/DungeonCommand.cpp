/*
 * Builds dungeon stages without a window and reports on them as text, JSON or a picture. The
 * arguments are read and checked first; then a headless engine host, working in a temporary
 * folder, assembles one stage per seed, and each report feeds the output and the sweep summary.
 * The result is -1 when the words are not for this command, 2 for bad arguments, 1 for a failed
 * run and 0 otherwise.
 */
#include "game/dungeon/DungeonCommand.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <unistd.h>

#include "engine/app/EngineHost.h"
#include "engine/core/DataError.h"
#include "engine/platform/DataFolder.h"
#include "game/dungeon/StageReport.h"
#include "game/runs/DailySeed.h"

namespace game {

int runDungeonCommand(const qb::AppConfig& config, std::ostream& out, std::ostream& err) {
  const auto& words = config.positional;
  if (words.empty() || words[0] != "dungeon") return -1;
  auto bad = [&](const std::string& line) {
    err << "quillbarrow dungeon: " << line << "\n";
    return 2;
  };
  int stage = 0;
  std::string png;
  bool json = false, mend = true, daily = false;
  std::string date;
  long seeds = 1;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& a = words[i];
    if (a == "--stage") {
      if (i + 1 >= words.size()) return bad("--stage needs a stage number 1 to 7");
      const std::string& v = words[++i];
      char* end = nullptr;
      errno = 0;
      const long k = std::strtol(v.c_str(), &end, 10);
      // strtol leaves end at the terminator for an empty word, hence the separate test; *end
      // rejects "3x", and errno a value too large for long.
      if (v.empty() || *end || errno || k < 1 || k > 7) return bad("--stage: '" + v + "' is not a stage 1 to 7");
      stage = static_cast<int>(k);
    } else if (a == "--png") {
      if (i + 1 >= words.size() || words[i + 1].empty()) return bad("--png needs a file name");
      png = words[++i];
    } else if (a == "--seeds") {
      // A missing value becomes an empty string and fails the same check as a malformed one.
      const std::string v = i + 1 < words.size() ? words[++i] : "";
      char* end = nullptr;
      errno = 0;
      seeds = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || errno || seeds < 1 || seeds > 1000000)
        return bad("--seeds: '" + v + "' is not a number of seeds 1 or more");
    } else if (a == "--daily") {
      daily = true;
    } else if (a == "--date") {
      if (i + 1 >= words.size() || !qb::isCalendarDate(words[i + 1]))
        return bad("--date needs a day written YYYY-MM-DD");
      date = words[++i];
    } else if (a == "--json") {
      json = true;
    } else if (a == "--unmended") {
      mend = false;
    } else {
      return bad("unknown argument '" + a + "'");
    }
  }
  if (stage == 0) return bad("--stage K is needed (a stage 1 to 7)");
  // Tested after the loop, so --date may be written before --daily.
  if (!date.empty() && !daily) return bad("--date needs --daily");
  if (daily && (config.seed || seeds > 1))
    return bad("--daily takes its seed from the day: leave out --seed and --seeds");
  // A daily's stage K is built from the day's seed and K, as the game builds it.
  const std::uint64_t seed = daily         ? stageSeed(dailySeed(date.empty() ? todayUtc() : date), stage)
                             : config.seed ? *config.seed
                                           : 1;

  // A folder of its own: the stage setup and the HUD read the preferences and the save.
  std::error_code ec;
  // The process id keeps runs going at the same time in separate folders.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path(ec) / ("quillbarrow-dungeon-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir, ec);
  qb::setPersistentDataPath(dir.string());
  int code = 0;
  try {
    qb::EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    qb::EngineHost host(o);
    if (!host.ok()) {
      err << "quillbarrow dungeon: " << host.error() << "\n";
      code = 1;
    } else {
      host.world().sceneList().load();
      if (seeds > 1 && !png.empty()) return bad("--png draws one stage: leave out --seeds");
      SweepSummary sum;
      for (long k = 0; k < seeds; ++k) {
        // Seed 10 with three seeds builds 10, 11 and 12. A stage that stops short of its door
        // check marks the run as failed but is still reported, and the sweep goes on.
        const StageReport report = assembleStage(host, stage, seed + static_cast<std::uint64_t>(k), mend);
        if (!report.doorCheckDone) {
          err << "quillbarrow dungeon: seed " << report.seed << ": the stage did not reach its door check\n";
          code = 1;
        }
        // In a sweep, JSON prints each seed's report and takes the place of the summary.
        if (seeds == 1 || json) out << (json ? report.json() + "\n" : report.text());
        sum.add(report);
      }
      if (seeds > 1 && !json) out << sum.text(stage, seed);
      std::string perr;
      if (!png.empty()) {
        // The world still holds the stage just assembled: a sweep with --png was refused above,
        // and clear comes later.
        const StageReport report = StageReport::of(host.world());
        if (!drawStageMap(report, host.world(), png, &perr)) {
          err << "quillbarrow dungeon: " << perr << "\n";
          code = 1;
        }
      }
      host.world().clear();
    }
  } catch (const qb::DataError& e) {
    err << "quillbarrow dungeon: " << e.what() << "\n";
    code = 1;
  }
  // The host has left its scope by now, so the folder is not removed under it. An error here goes
  // into ec and does not change the exit code.
  std::filesystem::remove_all(dir, ec);
  return code;
}

}  // namespace game
