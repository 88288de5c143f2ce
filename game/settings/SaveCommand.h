#pragma once
// The save sub-commands: "quillbarrow save show" prints the record, "quillbarrow save reset"
// replaces it with the defaults. Both work on the data folder of --data-dir (or the usual one).
#include <iosfwd>
#include <string>

#include "engine/platform/AppConfig.h"
#include "game/settings/MyPlayerData.h"

namespace game {

/// Runs "save show" or "save reset" on the save file in `dataDir`; the exit code (0 done, 1 the
/// record could not be written), or -1 when the words are not one of these two.
int runSaveCommand(const qb::AppConfig& config, const std::string& dataDir);
/// Same, printing to `out` and `err`.
int runSaveCommand(const qb::AppConfig& config, const std::string& dataDir, std::ostream& out, std::ostream& err);

/// The record as readable lines, one field a line ("MusVol: 0.5").
std::string describeRecord(const MyPlayerData& data);

}  // namespace game
