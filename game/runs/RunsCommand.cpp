/*
 * Prints a run history as text or JSON for the command line. runRunsCommand checks its words
 * before it reads the data folder, loads the history with peek and hands it to one of the two
 * formatters. Records go to out and complaints to err, so piped output holds records alone.
 */
#include "game/runs/RunsCommand.h"

#include <ostream>

namespace game {

std::string recordsText(const RunHistory& h) {
  std::string s = "best run\n";
  const RunEntry* best = h.best();
  s += best ? "  " + best->line() + "\n" : "  none yet\n";
  s += "best daily of each day\n";
  const auto dailies = h.bestDailies();
  if (dailies.empty()) s += "  none yet\n";
  for (const RunEntry* d : dailies) s += "  " + d->line() + "\n";
  s += "last runs\n";
  const auto last = h.last(kRunsListed);
  if (last.empty()) s += "  none yet\n";
  for (const RunEntry* e : last) s += "  " + e->line() + "\n";
  return s;
}

std::string recordsJson(const RunHistory& h) {
  std::string s = "{\"best\": ";
  const RunEntry* best = h.best();
  // With no best run the key stays, with null as its value.
  s += best ? RunHistory::entryJson(*best) : "null";
  s += ", \"dailies\": [";
  const auto dailies = h.bestDailies();
  for (std::size_t i = 0; i < dailies.size(); ++i) s += (i ? ", " : "") + RunHistory::entryJson(*dailies[i]);
  s += "], \"runs\": [";
  // Asking for as many runs as the history holds leaves none out, while the text form stops at
  // kRunsListed.
  const auto last = h.last(h.runs.size());
  for (std::size_t i = 0; i < last.size(); ++i) s += (i ? ", " : "") + RunHistory::entryJson(*last[i]);
  return s + "]}";
}

int runRunsCommand(const qb::AppConfig& config, const std::string& dataDir, std::ostream& out, std::ostream& err) {
  const auto& words = config.positional;
  // Nothing is printed here, so the caller can try the words as something else.
  if (words.empty() || words[0] != "runs") return -1;
  bool json = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "--json") json = true;
    else {
      err << "quillbarrow runs: unknown argument '" << words[i] << "' (runs [--json])\n";
      return 2;
    }
  }
  std::string problem;
  const auto history = RunHistory::peek(dataDir, &problem);
  if (!history) {
    err << "quillbarrow runs: " << RunHistory::path(dataDir) << " cannot be read: " << problem << "\n";
    return 1;
  }
  out << (json ? recordsJson(*history) + "\n" : recordsText(*history));
  return 0;
}

}  // namespace game
