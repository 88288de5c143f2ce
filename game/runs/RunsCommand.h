#pragma once
// `quillbarrow runs [--json]`: the RECORDS screen as text (or JSON) from the run history of the
// data folder (--data-dir or the usual one): the best run, the best daily of each day and the
// last runs. It only reads: a damaged history is reported, never moved.
#include <iosfwd>
#include <string>

#include "engine/platform/AppConfig.h"
#include "game/runs/RunHistory.h"

namespace game {

/// Runs shown under "last runs" by the text form (the JSON form lists every kept run).
inline constexpr std::size_t kRunsListed = 20;

/// Runs the command; -1 when the words are not "runs ...", 2 for a bad argument, 1 when the
/// history could not be read, 0 otherwise.
int runRunsCommand(const qb::AppConfig& config, const std::string& dataDir, std::ostream& out, std::ostream& err);

/// The records as text lines (what the command prints).
std::string recordsText(const RunHistory& history);
/// The records as one JSON object: {"best": run or null, "dailies": [...], "runs": [...newest first]}.
std::string recordsJson(const RunHistory& history);

}  // namespace game
