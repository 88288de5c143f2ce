/*
 * Turns the run history into JSON text and back, answers questions about its runs, and reads, sets
 * aside and replaces its file. Reading has one strict path: the bytes are fetched under a size
 * limit and decoded field by field, and the first broken rule is thrown as Bad, which decode turns
 * into an empty result and a message. Both peek and load use that path and differ in what they do
 * on failure: peek only reports it, while load moves a damaged file away or tells the caller not
 * to write. The queries hand out pointers into `runs`, which go stale as soon as that vector
 * changes.
 */
#include "game/runs/RunHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/AppConfig.h"
#include "engine/platform/AtomicFile.h"

namespace game {

using nlohmann::json;

namespace {

constexpr const char* kFileName = "runs.json";
// The reader accepts exactly this number. Raising it without teaching decode the former layout
// makes existing files count as damaged, and load then sets them aside.
constexpr int kVersion = 1;
// Bounds a real history stays far inside: a longer run, a bigger count or an unknown word was not
// written by the game.
constexpr double kMaxSeconds = 1.0e7;
constexpr int kMaxCount = 10000000;
// With 32 kinds of at most 10000000 kills each, a run's total stays at or below 320000000, which
// fits the int that totalKills adds up in.
constexpr std::size_t kMaxKinds = 32;
constexpr std::size_t kMaxStages = 64;
constexpr std::size_t kMaxText = 32;
// The size of this set also limits the length of a run's key list, and two messages below spell
// out its count and letters.
const std::set<std::string> kDevKeys = {"Q", "R", "F", "T"};

// Carries the first problem found from the checks below up to decode, which catches it; it does
// not leave this file.
struct Bad {
  std::string what;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw Bad{where + ": " + what}; }

// Refuses unknown names, and so the whole file with them. A field newly written by toJson or
// encode must be added to the matching list of names, or the game will reject its own history.
void onlyFields(const json& o, const std::string& where, std::initializer_list<const char*> names) {
  for (auto it = o.begin(); it != o.end(); ++it) {
    bool known = false;
    for (const char* n : names) known = known || it.key() == n;
    if (!known) fail(where, "'" + qb::shortText(it.key()) + "' is not a field of it");
  }
}

// The result refers into `o` and is valid only as long as that object is.
const json& field(const json& o, const std::string& where, const char* name) {
  auto it = o.find(name);
  if (it == o.end()) fail(where, std::string("'") + name + "' is missing");
  return *it;
}

int intIn(const json& v, const std::string& where, int lo, int hi) {
  if (!v.is_number_integer()) fail(where, qb::jsonPreview(v) + " is not a whole number");
  // Read as 64 bits and narrowed only after the range check; otherwise 4294967297 could pass as 1.
  // A number written with a fraction, even 3.0, was already refused above.
  const long long n = v.get<long long>();
  if (n < lo || n > hi) fail(where, std::to_string(n) + " is not " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<int>(n);
}

double secondsIn(const json& v, const std::string& where) {
  if (!v.is_number()) fail(where, qb::jsonPreview(v) + " is not a number of seconds");
  const double s = v.get<double>();
  // NaN fails both comparisons, so it needs the separate finiteness test.
  if (!std::isfinite(s) || s < 0.0 || s > kMaxSeconds) fail(where, qb::jsonPreview(v) + " is not 0 to 1e7 seconds");
  return s;
}

std::string textOf(const json& v, const std::string& where) {
  if (!v.is_string()) fail(where, qb::jsonPreview(v) + " is not a text");
  std::string s = v.get<std::string>();
  if (s.size() > kMaxText) fail(where, "'" + qb::shortText(s) + "' is longer than 32 characters");
  return s;
}

// The exact length is tested first, which makes the fixed positions used below valid.
bool isStamp(const std::string& s) {
  // 2027-01-05T06:03:09Z
  if (s.size() != 20 || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != 'Z') return false;
  if (!qb::isCalendarDate(s.substr(0, 10))) return false;
  // The digits must be checked before std::stoi, which throws on text it cannot convert; decode
  // does not catch that kind of exception, so it would escape to the caller.
  for (int i : {11, 12, 14, 15, 17, 18})
    if (s[static_cast<size_t>(i)] < '0' || s[static_cast<size_t>(i)] > '9') return false;
  // Seconds may reach 60, which leaves room for a leap second.
  return std::stoi(s.substr(11, 2)) < 24 && std::stoi(s.substr(14, 2)) < 60 && std::stoi(s.substr(17, 2)) < 61;
}

bool isKind(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  return true;
}

// Compares against the words runEndName writes, so writer and reader share one list. A new RunEnd
// value has to be added to this loop as well.
RunEnd endOf(const json& v, const std::string& where) {
  const std::string s = textOf(v, where);
  for (RunEnd e : {RunEnd::Home, RunEnd::Death, RunEnd::Boss, RunEnd::Quit})
    if (s == runEndName(e)) return e;
  fail(where, "'" + qb::shortText(s) + "' is not home, death, boss or quit");
}

// Builds a run from its JSON, throwing Bad at the first field that breaks a rule. `where` names
// the run, such as "run 3", and grows with the field, so a message can begin "run 3.seed: ".
RunEntry entryOf(const json& o, const std::string& where) {
  if (!o.is_object()) fail(where, "not an object");
  onlyFields(
      o, where,
      {"started", "seed", "daily", "date", "scored", "devKeys", "furthestStage", "seconds", "stageSeconds", "kills",
       "dreamsCollected", "dreamsBanked", "continuesVideo", "continuesDreams", "upgrades", "weapons", "ended"});
  RunEntry e;
  e.started = textOf(field(o, where, "started"), where + ".started");
  if (!isStamp(e.started))
    fail(where + ".started", "'" + qb::shortText(e.started) + "' is not a UTC time YYYY-MM-DDTHH:MM:SSZ");
  const json& seed = field(o, where, "seed");
  // A seed may use all 64 bits, so it does not go through intIn. The second half accepts a
  // non-negative value that the JSON library holds as a signed number.
  if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<long long>() >= 0))
    fail(where + ".seed", qb::jsonPreview(seed) + " is not a whole number 0 or more");
  e.seed = seed.get<std::uint64_t>();
  const json& daily = field(o, where, "daily");
  if (!daily.is_boolean()) fail(where + ".daily", qb::jsonPreview(daily) + " is not true or false");
  e.daily = daily.get<bool>();
  // Day and score belong to dailies alone: required there and refused elsewhere. toJson writes
  // them under the same condition, and the two must stay in step.
  if (e.daily) {
    e.date = textOf(field(o, where, "date"), where + ".date");
    if (!qb::isCalendarDate(e.date)) fail(where + ".date", "'" + qb::shortText(e.date) + "' is not a day YYYY-MM-DD");
    const json& scored = field(o, where, "scored");
    if (!scored.is_boolean()) fail(where + ".scored", qb::jsonPreview(scored) + " is not true or false");
    e.scored = scored.get<bool>();
  } else if (o.contains("date") || o.contains("scored")) {
    fail(where, "a run that is no daily has no date or score");
  }
  const json& keys = field(o, where, "devKeys");
  if (!keys.is_array() || keys.size() > kDevKeys.size()) fail(where + ".devKeys", "not a list of at most 4 keys");
  for (const json& k : keys) {
    const std::string s = textOf(k, where + ".devKeys");
    // Each key may appear once, because the list records the order of first use, not the number of
    // uses.
    if (!kDevKeys.count(s) || std::find(e.devKeys.begin(), e.devKeys.end(), s) != e.devKeys.end())
      fail(where + ".devKeys", "'" + qb::shortText(s) + "' is not one of Q, R, F, T once");
    e.devKeys.push_back(s);
  }
  // Keeps the rule that a scored daily is always a fair one.
  if (e.scored && !e.devKeys.empty()) fail(where, "a run with development keys is never scored");
  // 0 is accepted because it is a new entry's starting value, whereas the stages listed in
  // stageSeconds begin at 1.
  e.furthestStage = intIn(field(o, where, "furthestStage"), where + ".furthestStage", 0, 8);
  e.seconds = secondsIn(field(o, where, "seconds"), where + ".seconds");
  const json& stages = field(o, where, "stageSeconds");
  if (!stages.is_array() || stages.size() > kMaxStages)
    fail(where + ".stageSeconds", "not a list of at most 64 stages");
  for (const json& s : stages) {
    const std::string w = where + ".stageSeconds";
    if (!s.is_array() || s.size() != 2) fail(w, qb::jsonPreview(s) + " is not [stage, seconds]");
    e.stageSeconds.emplace_back(intIn(s[0], w, 1, 8), secondsIn(s[1], w));
  }
  const json& kills = field(o, where, "kills");
  if (!kills.is_object() || kills.size() > kMaxKinds) fail(where + ".kills", "not an object of at most 32 kinds");
  for (auto it = kills.begin(); it != kills.end(); ++it) {
    if (!isKind(it.key()) || it.key().size() > kMaxText)
      fail(where + ".kills", "'" + qb::shortText(it.key()) + "' is not a kind of enemy");
    e.kills[it.key()] = intIn(it.value(), where + ".kills." + it.key(), 0, kMaxCount);
  }
  e.dreamsCollected = intIn(field(o, where, "dreamsCollected"), where + ".dreamsCollected", 0, kMaxCount);
  e.dreamsBanked = intIn(field(o, where, "dreamsBanked"), where + ".dreamsBanked", 0, kMaxCount);
  e.continuesVideo = intIn(field(o, where, "continuesVideo"), where + ".continuesVideo", 0, kMaxCount);
  e.continuesDreams = intIn(field(o, where, "continuesDreams"), where + ".continuesDreams", 0, kMaxCount);
  e.upgrades = intIn(field(o, where, "upgrades"), where + ".upgrades", 0, kMaxCount);
  const json& weapons = field(o, where, "weapons");
  if (!weapons.is_array() || weapons.size() != 3) fail(where + ".weapons", "not a list of 3 slots");
  // The stash in decode has the same range of 0 to 48; the two limits need to change together.
  for (std::size_t k = 0; k < 3; ++k) e.weapons[k] = intIn(weapons[k], where + ".weapons", 0, 48);
  e.ended = endOf(field(o, where, "ended"), where + ".ended");
  return e;
}

// The counterpart of entryOf: the names written here must be those it accepts. The JSON object
// sorts its keys, so the order of these assignments does not affect the text.
json toJson(const RunEntry& e) {
  json o = json::object();
  o["started"] = e.started;
  o["seed"] = e.seed;
  o["daily"] = e.daily;
  if (e.daily) {
    o["date"] = e.date;
    o["scored"] = e.scored;
  }
  o["devKeys"] = e.devKeys;
  o["furthestStage"] = e.furthestStage;
  // Milliseconds are plenty; the file stays short and reads back as written.
  auto ms = [](double s) { return std::round(s * 1000.0) / 1000.0; };
  // 751.23456 is written as 751.235. The entry in memory keeps its full value, so a run read back
  // need not compare equal to the one that was saved.
  o["seconds"] = ms(e.seconds);
  json stages = json::array();
  for (const auto& [stage, s] : e.stageSeconds) stages.push_back(json::array({stage, ms(s)}));
  o["stageSeconds"] = stages;
  o["kills"] = json(e.kills);
  o["dreamsCollected"] = e.dreamsCollected;
  o["dreamsBanked"] = e.dreamsBanked;
  o["continuesVideo"] = e.continuesVideo;
  o["continuesDreams"] = e.continuesDreams;
  o["upgrades"] = e.upgrades;
  o["weapons"] = e.weapons;
  o["ended"] = runEndName(e.ended);
  return o;
}

}  // namespace

// These words are part of the file format. Changing one makes endOf refuse histories that already
// contain it.
const char* runEndName(RunEnd e) {
  switch (e) {
    case RunEnd::Home: return "home";
    case RunEnd::Death: return "death";
    case RunEnd::Boss: return "boss";
    case RunEnd::Quit: return "quit";
  }
  return "quit";
}

// Fractions are dropped, not rounded: 59.9 gives "0:59" and 3725.9 gives "1:02:05". Negative times
// show as "0:00".
std::string clockText(double seconds) {
  const long long s = std::max(0LL, static_cast<long long>(std::floor(seconds)));
  char buf[32];
  if (s >= 3600) std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
  else std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
  return buf;
}

int RunEntry::totalKills() const {
  int n = 0;
  for (const auto& [kind, count] : kills) n += count;
  return n;
}

// Compares one figure after another and returns at the first that differs. Equal runs give false
// in both directions, as the standard sort requires.
bool RunEntry::better(const RunEntry& a, const RunEntry& b) {
  const bool ab = a.ended == RunEnd::Boss, bb = b.ended == RunEnd::Boss;
  if (ab != bb) return ab;
  if (a.furthestStage != b.furthestStage) return a.furthestStage > b.furthestStage;
  // Here both runs beat the boss or neither did. For two winners time comes before kills: 900
  // seconds with 10 kills beats 950 with 60. For the others time only breaks the last tie.
  if (ab && a.seconds != b.seconds) return a.seconds < b.seconds;
  if (a.totalKills() != b.totalKills()) return a.totalKills() > b.totalKills();
  if (a.dreamsCollected != b.dreamsCollected) return a.dreamsCollected > b.dreamsCollected;
  return a.seconds < b.seconds;
}

std::string RunEntry::line() const {
  // Sixteen characters are the least that hold day, hour and minute; a shorter stamp is shown as
  // it is instead of being cut.
  std::string s = started.size() >= 16 ? started.substr(0, 10) + " " + started.substr(11, 5) : started;
  if (daily) s += scored ? "  DAILY" : "  DAILY PRACTICE";
  s += "  " + (furthestStage >= 8 ? std::string("BOSS") : "STAGE " + std::to_string(furthestStage));
  s += "  " + clockText(seconds) + "  KILLS " + std::to_string(totalKills());
  s += "  " + std::string(ended == RunEnd::Boss    ? "WON"
                          : ended == RunEnd::Death ? "FELL"
                          : ended == RunEnd::Home  ? "HOME"
                                                   : "LEFT");
  if (!devKeys.empty()) s += "  DEV";
  s += "  SEED " + std::to_string(seed);
  return s;
}

// For example "replays/2027-01-05T06-03-09Z-123.qbreplay". Colons are replaced because Windows
// does not allow them in file names. The name is worked out from the entry each time and not
// stored, so changing the pattern loses the link to replays already on disk.
std::string RunEntry::replayFile() const {
  std::string name = started;
  std::replace(name.begin(), name.end(), ':', '-');
  return "replays/" + name + "-" + std::to_string(seed) + ".qbreplay";
}

// Null when there is no fair run. Only a strictly better run replaces the current choice, so the
// oldest of equal runs wins.
const RunEntry* RunHistory::best() const {
  const RunEntry* b = nullptr;
  for (const RunEntry& e : runs)
    if (e.fair() && (!b || RunEntry::better(e, *b))) b = &e;
  return b;
}

std::vector<const RunEntry*> RunHistory::bestDailies() const {
  std::map<std::string, const RunEntry*> byDay;
  for (const RunEntry& e : runs) {
    if (!e.daily || !e.scored || !e.fair()) continue;
    // A reference to the map's own slot, which starts as null for a day not seen before; assigning
    // `b` updates the map.
    const RunEntry*& b = byDay[e.date];
    if (!b || RunEntry::better(e, *b)) b = &e;
  }
  std::vector<const RunEntry*> out;
  // Days written YYYY-MM-DD sort as text in calendar order, so walking the map backwards gives the
  // newest day first.
  for (auto it = byDay.rbegin(); it != byDay.rend(); ++it) out.push_back(it->second);
  return out;
}

// Asking for more runs than there are returns them all.
std::vector<const RunEntry*> RunHistory::last(std::size_t n) const {
  std::vector<const RunEntry*> out;
  for (auto it = runs.rbegin(); it != runs.rend() && out.size() < n; ++it) out.push_back(&*it);
  return out;
}

void RunHistory::add(RunEntry entry) {
  runs.push_back(std::move(entry));
  prune();
}

// The result can hold more than kMaxKept runs, because the overall best and each day's best daily
// stay however old they are.
void RunHistory::prune() {
  if (runs.size() > kMaxKept) {
    // Holds addresses of elements in `runs`, so that vector must stay untouched until the copying
    // below is done.
    std::set<const RunEntry*> keep;
    if (const RunEntry* b = best()) keep.insert(b);
    for (const RunEntry* d : bestDailies()) keep.insert(d);
    // With 203 runs this is 3: the runs at 0, 1 and 2 are dropped unless they are in `keep`, and
    // the rest stay in order.
    const std::size_t firstRecent = runs.size() - kMaxKept;
    std::vector<RunEntry> kept;
    for (std::size_t i = 0; i < runs.size(); ++i)
      if (i >= firstRecent || keep.count(&runs[i])) kept.push_back(runs[i]);
    // From here on, pointers obtained earlier from best, bestDailies or last no longer refer to
    // this history.
    runs = std::move(kept);
  }
  while (dailyAttempts.size() > kMaxDays) dailyAttempts.erase(dailyAttempts.begin());  // the oldest day
}

std::string RunHistory::entryJson(const RunEntry& e) { return toJson(e).dump(); }

// The outer braces and line breaks are put together by hand, while dump() supplies each piece
// without line breaks, so the text has to be kept valid JSON here. Stash and open run are left out
// when unset, and decode treats both as optional.
std::string RunHistory::encode() const {
  json o = json::object();
  o["version"] = kVersion;
  json list = json::array();
  for (const RunEntry& e : runs) list.push_back(toJson(e));
  o["runs"] = list;
  o["dailyAttempts"] = json(dailyAttempts);
  if (stash) o["stash"] = *stash;
  if (open) o["open"] = toJson(*open);
  // One run a line: a file a person can read and a diff can show.
  std::string s = "{\n \"version\": " + std::to_string(kVersion) + ",\n \"runs\": [";
  for (std::size_t i = 0; i < runs.size(); ++i) s += (i ? ",\n  " : "\n  ") + toJson(runs[i]).dump();
  s += runs.empty() ? "],\n" : "\n ],\n";
  s += " \"dailyAttempts\": " + o["dailyAttempts"].dump();
  if (stash) s += ",\n \"stash\": " + o["stash"].dump();
  if (open) s += ",\n \"open\": " + o["open"].dump();
  s += "\n}\n";
  return s;
}

// Fills a local history and returns it only when everything has passed, so a caller never gets a
// partly read one.
std::optional<RunHistory> RunHistory::decode(const std::string& text, std::string* problem) {
  const json j = qb::parseJsonOrDiscarded(text);
  try {
    if (j.is_discarded()) fail("the file", "is not valid JSON");
    if (!j.is_object()) fail("the file", "is not a JSON object");
    onlyFields(j, "the file", {"version", "runs", "dailyAttempts", "stash", "open"});
    if (intIn(field(j, "the file", "version"), "version", 1, 1000) != kVersion)
      fail("version", "is not " + std::to_string(kVersion) + ", the history this game writes");
    RunHistory h;
    const json& runs = field(j, "the file", "runs");
    if (!runs.is_array()) fail("runs", "not a list");
    if (runs.size() > kMaxRuns) fail("runs", "holds " + std::to_string(runs.size()) + " runs, more than 5000");
    // Messages count runs from 1, so the first entry is "run 1".
    for (std::size_t i = 0; i < runs.size(); ++i) h.runs.push_back(entryOf(runs[i], "run " + std::to_string(i + 1)));
    const json& days = field(j, "the file", "dailyAttempts");
    if (!days.is_object() || days.size() > kMaxDays) fail("dailyAttempts", "not an object of at most 1000 days");
    for (auto it = days.begin(); it != days.end(); ++it) {
      if (!qb::isCalendarDate(it.key()))
        fail("dailyAttempts", "'" + qb::shortText(it.key()) + "' is not a day YYYY-MM-DD");
      h.dailyAttempts[it.key()] = intIn(it.value(), "dailyAttempts." + it.key(), 0, kMaxCount);
    }
    if (auto it = j.find("stash"); it != j.end()) {
      if (!it->is_array() || it->size() != 3) fail("stash", "not a list of 3 slots");
      std::array<int, 3> s{};
      for (std::size_t k = 0; k < 3; ++k) s[k] = intIn((*it)[k], "stash", 0, 48);
      h.stash = s;
    }
    // The unfinished run must meet the same rules as a finished one; a bad one makes the whole
    // file damaged.
    if (auto it = j.find("open"); it != j.end()) h.open = entryOf(*it, "open");
    return h;
  } catch (const Bad& b) {
    if (problem) *problem = b.what;
    return std::nullopt;
  } catch (const json::exception& e) {
    if (problem) *problem = e.what();
    return std::nullopt;
  }
}

std::string RunHistory::path(const std::string& dataDir) {
  return (std::filesystem::path(dataDir) / kFileName).string();
}
std::string RunHistory::badPath(const std::string& dataDir) { return path(dataDir) + ".bad"; }

namespace {

// Unreadable means the bytes could not be fetched, so the content may be fine and load leaves the
// file alone. Damaged covers content that decode refuses, a file over the size limit and something
// that is not a regular file; load moves these aside.
enum class Read { Ok, None, Unreadable, Damaged };
Read readHistory(const std::string& dataDir, std::optional<RunHistory>& out, std::string& problem) {
  qb::FileRead read = qb::readRegularFile(RunHistory::path(dataDir), RunHistory::kMaxBytes);
  switch (read.status) {
    case qb::ReadStatus::Missing: return Read::None;
    case qb::ReadStatus::Failed: problem = read.problem; return Read::Unreadable;
    case qb::ReadStatus::NotRegular:
    case qb::ReadStatus::TooBig: problem = read.problem; return Read::Damaged;
    case qb::ReadStatus::Ok: break;
  }
  out = RunHistory::decode(read.bytes, &problem);
  return out ? Read::Ok : Read::Damaged;
}

}  // namespace

// A missing file is no failure and gives an empty history; nothing is returned only when the file
// is unreadable or damaged.
std::optional<RunHistory> RunHistory::peek(const std::string& dataDir, std::string* problem) {
  std::optional<RunHistory> h;
  std::string why;
  switch (readHistory(dataDir, h, why)) {
    case Read::Ok: return h;
    case Read::None: return RunHistory();
    case Read::Unreadable:
    case Read::Damaged: break;
  }
  if (problem) *problem = why;
  return std::nullopt;
}

// Always returns a usable history, empty when none could be read. `writable` is for the caller to
// heed: save does not know about it.
RunHistory RunHistory::load(const std::string& dataDir, std::string* notice, bool* writable) {
  if (writable) *writable = true;
  std::optional<RunHistory> h;
  std::string problem;
  const std::string file = path(dataDir);
  switch (readHistory(dataDir, h, problem)) {
    case Read::Ok: return std::move(*h);
    case Read::None: return RunHistory();
    case Read::Unreadable:
      qb::log::warn("run history ", file, " could not be read (", problem, "); it is left as it is");
      if (notice)
        *notice = "Your run history could not be read; it is left as it is and this session's runs are not kept.";
      if (writable) *writable = false;
      return RunHistory();
    case Read::Damaged: break;
  }
  // Set aside whole, as a damaged save is: the newest damaged file replaces an older one.
  const std::string bad = badPath(dataDir);
  std::error_code ec;
  // A folder standing in the history's place counts as damaged too, but a folder cannot be renamed
  // onto an existing file, so an older set-aside file is removed first.
  if (std::filesystem::is_directory(file, ec) && !std::filesystem::is_directory(bad, ec))
    std::filesystem::remove(bad, ec);
  ec.clear();
  std::filesystem::rename(file, bad, ec);
  const std::string badName = std::filesystem::path(bad).filename().string();
  // The damaged file is still in its place, and saving now would replace the only copy, hence
  // `writable` turns false.
  if (ec) {
    qb::log::warn("run history ", file, " is damaged (", problem, "); it could not be set aside (", ec.message(),
                  "); this session's runs are not kept");
    if (notice) *notice = "Your run history is damaged and could not be set aside; this session's runs are not kept.";
    if (writable) *writable = false;
  } else {
    qb::log::warn("run history ", file, " is damaged (", problem, "); kept as ", bad, "; a new history is begun");
    if (notice)
      *notice = "Your run history could not be read; it was set aside as " + badName + " and a new one begun.";
    // (RunTracker's launch notice repeats this sentence word for word.)
  }
  return RunHistory();
}

bool RunHistory::save(const std::string& dataDir, std::string* error) const {
  // With an empty folder the path would be plain "runs.json", which lands in whatever the current
  // directory is.
  if (dataDir.empty()) {
    if (error) *error = "no data folder";
    return false;
  }
  return qb::writeFileAtomic(path(dataDir), encode(), error, /*durable=*/false);
}

}  // namespace game
