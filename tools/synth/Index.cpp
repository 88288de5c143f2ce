/*
 * Turns the parsed tables into the JSON index, after checking that they fit together as a set.
 * buildIndex() takes the tables one at a time, throwing at the first conflict, and only then looks
 * for ids that no table gave. wavNameFor() supplies the name for both the clash check and the
 * index entry, so the two cannot differ.
 */
#include "tools/synth/Index.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "tools/synth/Parser.h"
#include "tools/synth/Render.h"

namespace qb::synth {

Kind kindForId(int id) {
  if (id >= 0 && id <= 8) return Kind::Ambient;
  if ((id >= 9 && id <= 17) || (id >= 80 && id <= 84)) return Kind::Music;
  return Kind::Effect;
}

bool isPlayedId(int id) {
  for (const IdRange& r : kPlayedIds)
    if (id >= r.first && id <= r.last) return true;
  return false;
}

std::string wavNameFor(const std::string& tablePath) {
  size_t slash = tablePath.find_last_of("/\\");
  std::string name = slash == std::string::npos ? tablePath : tablePath.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  // A dot at position 0 belongs to the name: ".snd" gives ".snd.wav". With several dots only the
  // last part goes, so "a.b.snd" gives "a.b.wav".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name + ".wav";
}

double loopSeconds(const SoundDef& def) {
  switch (def.kind) {
    case Kind::Effect: return 0.0;
    case Kind::Music: return double(songLength(def.song)) / kSampleRate;
    // Rounded to whole samples first, so the result is a length that a sample buffer can have.
    case Kind::Ambient: return double(std::lround(def.ambience.length * kSampleRate)) / kSampleRate;
  }
  return 0.0;
}

namespace {
const char* kindName(Kind k) {
  switch (k) {
    case Kind::Effect: return "effect";
    case Kind::Music: return "music";
    case Kind::Ambient: return "ambient";
  }
  return "?";
}
}  // namespace

nlohmann::ordered_json buildIndex(const std::vector<SoundDef>& defs) {
  // Both maps point into defs, which must outlive them. byWav is keyed by the bare file name, so
  // tables of the same name in two folders clash.
  std::map<int, const SoundDef*> byId;
  std::map<std::string, const SoundDef*> byWav;
  for (const SoundDef& d : defs) {
    const int line = d.idPos.line ? d.idPos.line : 1;
    const int col = d.idPos.col ? d.idPos.col : 1;
    if (d.id == SoundDef::kNoId) {  // a scene's own sound: rendered, not in the table
      if (auto [it, fresh] = byWav.emplace(wavNameFor(d.file), &d); !fresh)
        throw SynthError(d.file, 1, 1, "renders to " + wavNameFor(d.file) + ", as " + it->second->file + " does");
      continue;
    }
    // The parser accepts -1 to 89, so ids in the gaps, such as 70 or 88, are first refused here.
    if (!isPlayedId(d.id))
      throw SynthError(d.file, line, col, "id " + std::to_string(d.id) + " is not one the game plays");
    if (auto [it, fresh] = byId.emplace(d.id, &d); !fresh)
      throw SynthError(d.file, line, col, "id " + std::to_string(d.id) + " is also given by " + it->second->file);
    if (auto [it, fresh] = byWav.emplace(wavNameFor(d.file), &d); !fresh)
      throw SynthError(d.file, 1, 1, "renders to " + wavNameFor(d.file) + ", as " + it->second->file + " does");
    if (kindForId(d.id) != d.kind)
      throw SynthError(d.file, line, col,
                       "id " + std::to_string(d.id) + " is " + kindName(kindForId(d.id)) +
                           " (0 to 8 ambience, 9 to 17 and 80 to 84 music, the rest effects), but the table is "
                           "kind " +
                           kindName(d.kind));
    if (isLoop(d.kind) && loopSeconds(d) < kMinLoopSeconds) {
      char buf[128];
      std::snprintf(buf, sizeof buf, "the loop lasts %.2f s; loops must last at least %.0f s", loopSeconds(d),
                    kMinLoopSeconds);
      throw SynthError(d.file, 1, 1, buf);
    }
  }
  // Collects every gap before throwing, so one run lists them all.
  std::string missing;
  std::string ranges;
  for (const IdRange& r : kPlayedIds) {
    ranges += (ranges.empty() ? "" : ", ") + std::to_string(r.first) + " to " + std::to_string(r.last);
    for (int id = r.first; id <= r.last; ++id)
      if (!byId.count(id)) missing += (missing.empty() ? "" : ", ") + std::to_string(id);
  }
  if (!missing.empty())
    throw std::runtime_error("sound index: no table gives the id(s) " + missing + "; every id of " + ranges +
                             " needs one");
  nlohmann::ordered_json index = nlohmann::ordered_json::object();
  // The map runs in numeric order and ordered_json keeps the order of insertion; sorted as
  // strings, "10" would come before "2".
  for (const auto& [id, d] : byId) {
    index[std::to_string(id)] = {
        {"file", "sounds/" + wavNameFor(d->file)}, {"what", d->what}, {"loop", isLoop(d->kind)}};
  }
  return index;
}

}  // namespace qb::synth
