/*
 * Turns cutscene JSON into a checked Sequence and computes the easing curves used between keys.
 * Sequence::fromJson reads tracks, then markers, then duration and wrap, because the last two are
 * checked against the latest time found before them. Whatever it rejects throws a DataError that
 * names the track, key or marker at fault. Keys and markers leave here sorted by time, which the
 * player's key search and marker cursor depend on. SequenceRef fields load through Sequence::get
 * and its cache, while Sequence::load goes around the cache.
 */
#include "engine/anim/Sequence.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/anim/CallByName.h"
#include "engine/core/Assets.h"
#include "engine/core/DataCache.h"
#include "engine/core/DataError.h"
#include "engine/core/DataRange.h"
#include "engine/core/Template.h"

namespace qb {

using Json = nlohmann::json;

// The input is clamped first, so a fraction slightly outside 0 to 1 cannot overshoot a key. InOut
// joins two parabolas that meet at 0.5: u = 0.25 gives 0.125 and u = 0.75 gives 0.875.
float applyEase(Ease e, float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  switch (e) {
    case Ease::Linear: return u;
    case Ease::In: return u * u;
    case Ease::Out: return 1.0f - (1.0f - u) * (1.0f - u);
    case Ease::InOut: return u < 0.5f ? 2.0f * u * u : 1.0f - 2.0f * (1.0f - u) * (1.0f - u);
    // Stays at 0 for the whole segment, so the previous key's value holds until the next key is
    // reached.
    case Ease::Step: return u < 1.0f ? 0.0f : 1.0f;
  }
  return u;
}

// A binding number takes precedence over the path, in the same order as SequencePlayer::resolve.
std::string SequenceTarget::describe() const {
  if (binding >= 0) return "binding " + std::to_string(binding);
  return "'" + path + "'";
}

namespace {

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// Unknown keys are errors, so a misspelt "postion" is reported instead of silently leaving a key
// without a position. Keys that start with two slashes pass as comments.
void checkKeys(const Json& obj, std::initializer_list<const char*> allowed, const std::string& where) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (isComment(it.key())) continue;
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; }))
      throw DataError(where + ": unknown key \"" + it.key() + "\"");
  }
}

// Missing, non-numeric and negative times share one message; the upper bound is handed to
// numberIn.
double timeOf(const Json& obj, const std::string& where) {
  if (!obj.contains("time") || !obj.at("time").is_number() || obj.at("time").get<double>() < 0.0)
    throw DataError(where + ": \"time\" must be a number of seconds, 0 or more");
  return limits::numberIn(obj.at("time"), 0.0, limits::kSeconds, where, "time");
}

// An empty string is refused. A binding must be a JSON integer from 0 to 1000000, tested as a
// double before the cast so that a huge number cannot overflow the int. Whether the index exists
// is known only once a player supplies its bindings.
SequenceTarget target(const Json& j, const std::string& where) {
  SequenceTarget t;
  if (j.is_string() && !j.get<std::string>().empty()) t.path = j.get<std::string>();
  else if (j.is_number_integer() && j.get<double>() >= 0 && j.get<double>() <= 1e6)
    t.binding = static_cast<int>(j.get<long long>());
  else throw DataError(where + ": \"target\" must be an object path or a binding number, got " + jsonKind(j));
  return t;
}

Ease ease(const Json& j, const std::string& where) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s == "linear") return Ease::Linear;
    if (s == "in") return Ease::In;
    if (s == "out") return Ease::Out;
    if (s == "inOut") return Ease::InOut;
    if (s == "step") return Ease::Step;
  }
  throw DataError(where + ": \"ease\" must be \"linear\", \"in\", \"out\", \"inOut\" or \"step\"");
}

// With two numbers z stays 0 as a filler and hasZ is false, which tells the player to use the
// object's starting z instead.
void position(const Json& j, SequenceKey& k, const std::string& where) {
  if (!j.is_array() || j.size() < 2 || j.size() > 3 ||
      !std::all_of(j.begin(), j.end(), [](const Json& v) { return v.is_number(); }))
    throw DataError(where + ": \"position\" must be 2 or 3 numbers");
  float v[3] = {0.0f, 0.0f, 0.0f};
  for (size_t i = 0; i < j.size(); ++i)
    v[i] = static_cast<float>(limits::numberIn(j[i], -limits::kCoordinate, limits::kCoordinate, where, "position"));
  k.position = Vec3(v[0], v[1], v[2]);
  k.hasZ = j.size() == 3;
}

}  // namespace

std::shared_ptr<const Sequence> Sequence::fromJson(const Json& root, std::string source) {
  auto seq = std::shared_ptr<Sequence>(new Sequence());
  seq->source_ = std::move(source);
  const std::string at = "sequence '" + seq->source_ + "'";
  if (!root.is_object()) throw DataError(at + ": the top level must be an object");
  checkKeys(root, {"duration", "wrap", "tracks", "markers"}, at);
  // Latest time of any key or marker: the default duration and the lower limit for an explicit
  // one.
  double last = 0.0;

  if (root.contains("tracks")) {
    const Json& tracks = root.at("tracks");
    if (!tracks.is_array()) throw DataError(at + ": \"tracks\" must be an array");
    for (size_t i = 0; i < tracks.size(); ++i) {
      const std::string where = at + ": track " + std::to_string(i);
      const Json& tj = tracks[i];
      if (!tj.is_object()) throw DataError(where + ": must be an object");
      SequenceTrack t;
      // A missing or non-string type becomes an empty string and ends in the error below.
      const std::string type = tj.contains("type") && tj.at("type").is_string() ? tj.at("type").get<std::string>() : "";
      if (type == "move") t.kind = SequenceTrack::Move;
      else if (type == "active") t.kind = SequenceTrack::Active;
      else if (type == "camera") t.kind = SequenceTrack::Camera;
      else if (type == "text") t.kind = SequenceTrack::Text;
      else throw DataError(where + ": \"type\" must be \"move\", \"active\", \"camera\" or \"text\"");
      if (t.kind == SequenceTrack::Move) checkKeys(tj, {"type", "target", "space", "keys"}, where);
      else checkKeys(tj, {"type", "target", "keys"}, where);
      // A camera track without a target keeps an empty path and binding -1, the combination the
      // player reads as the main camera.
      if (tj.contains("target")) t.target = target(tj.at("target"), where);
      else if (t.kind != SequenceTrack::Camera) throw DataError(where + ": no \"target\"");
      if (tj.contains("space")) {
        const Json& s = tj.at("space");
        if (s == "local") t.local = true;
        else if (s != "world") throw DataError(where + ": \"space\" must be \"world\" or \"local\"");
      }
      // The player calls front() and back() on the keys without testing, so a track must never be
      // stored empty.
      if (!tj.contains("keys") || !tj.at("keys").is_array() || tj.at("keys").empty())
        throw DataError(where + ": \"keys\" must be a non-empty array");
      const Json& keys = tj.at("keys");
      for (size_t k = 0; k < keys.size(); ++k) {
        const std::string kw = where + ": key " + std::to_string(k);
        const Json& kj = keys[k];
        if (!kj.is_object()) throw DataError(kw + ": must be an object");
        SequenceKey key;
        key.time = timeOf(kj, kw);
        // Each kind accepts its own set of keys. "ease" is allowed for move and camera only, so
        // the shared ease line below has no effect on the other two.
        switch (t.kind) {
          case SequenceTrack::Move:
            checkKeys(kj, {"time", "position", "ease"}, kw);
            if (kj.contains("position")) position(kj.at("position"), key, kw);
            break;
          case SequenceTrack::Camera:
            checkKeys(kj, {"time", "position", "viewHeight", "ease"}, kw);
            if (kj.contains("position")) position(kj.at("position"), key, kw);
            if (kj.contains("viewHeight")) {
              if (!kj.at("viewHeight").is_number() || !(kj.at("viewHeight").get<double>() > 0.0))
                throw DataError(kw + ": \"viewHeight\" must be a number of world units above 0");
              key.viewHeight = static_cast<float>(
                  limits::numberIn(kj.at("viewHeight"), 1e-3, limits::kCoordinate, kw, "viewHeight"));
            }
            break;
          case SequenceTrack::Active:
            checkKeys(kj, {"time", "active"}, kw);
            if (!kj.contains("active") || !kj.at("active").is_boolean())
              throw DataError(kw + ": \"active\" must be true or false");
            key.active = kj.at("active").get<bool>();
            break;
          case SequenceTrack::Text:
            checkKeys(kj, {"time", "text"}, kw);
            if (!kj.contains("text") || !kj.at("text").is_string()) throw DataError(kw + ": \"text\" must be a string");
            key.text = kj.at("text").get<std::string>();
            break;
        }
        if (kj.contains("ease")) key.ease = ease(kj.at("ease"), kw);
        last = std::max(last, key.time);
        t.keys.push_back(std::move(key));
      }
      // Keys may be written in any order. Among keys with the same time the file order is kept,
      // and the player lands on the last of them.
      std::stable_sort(t.keys.begin(), t.keys.end(),
                       [](const SequenceKey& a, const SequenceKey& b) { return a.time < b.time; });
      seq->tracks_.push_back(std::move(t));
    }
  }

  if (root.contains("markers")) {
    const Json& markers = root.at("markers");
    if (!markers.is_array()) throw DataError(at + ": \"markers\" must be an array");
    for (size_t i = 0; i < markers.size(); ++i) {
      const std::string where = at + ": marker " + std::to_string(i);
      const Json& mj = markers[i];
      if (!mj.is_object()) throw DataError(where + ": must be an object");
      checkKeys(mj, {"time", "target", "call", "arg"}, where);
      SequenceMarker m;
      m.time = timeOf(mj, where);
      // The default is the player's own object. A named target replaces the whole struct, so a
      // binding number also clears this path.
      m.target.path = ".";
      if (mj.contains("target")) m.target = target(mj.at("target"), where);
      if (!mj.contains("call") || !mj.at("call").is_string() || mj.at("call").get<std::string>().empty())
        throw DataError(where + ": \"call\" must name an operation");
      m.op = mj.at("call").get<std::string>();
      // A missing "arg" is passed as null, which reads as no argument.
      m.arg = readOpArg(mj.contains("arg") ? mj.at("arg") : Json(), where);
      last = std::max(last, m.time);
      seq->markers_.push_back(std::move(m));
    }
    std::stable_sort(seq->markers_.begin(), seq->markers_.end(),
                     [](const SequenceMarker& a, const SequenceMarker& b) { return a.time < b.time; });
  }

  // Without any key or marker this is 0, and the sequence ends as soon as it is played.
  seq->duration_ = last;
  if (root.contains("duration")) {
    const Json& d = root.at("duration");
    if (!d.is_number() || d.get<double>() < 0.0)
      throw DataError(at + ": \"duration\" must be a number of seconds, 0 or more");
    // Called only for its range check; the result is not used.
    limits::numberIn(d, 0.0, limits::kSeconds, at, "duration");
    // Ending exactly on the last key is allowed: with a last key at 4 s, a duration of 4 passes
    // and 3.9 throws.
    if (d.get<double>() < last)
      throw DataError(at + ": \"duration\" " + std::to_string(d.get<double>()) +
                      " s ends before the last key or marker at " + std::to_string(last) + " s");
    seq->duration_ = d.get<double>();
  }
  if (root.contains("wrap")) {
    const Json& w = root.at("wrap");
    if (w == "none") seq->wrap_ = Wrap::None;
    else if (w == "hold") seq->wrap_ = Wrap::Hold;
    else if (w == "loop") seq->wrap_ = Wrap::Loop;
    else throw DataError(at + ": \"wrap\" must be \"none\", \"hold\" or \"loop\"");
  }
  // The player subtracts the duration once per pass, so a loop of length 0 would never get past
  // its end.
  if (seq->wrap_ == Wrap::Loop && !(seq->duration_ > 0.0))
    throw DataError(at + ": a looping sequence needs a duration above 0");
  return seq;
}

namespace {
// Built on first use and shared by all callers of get and clearCache.
DataCache<Sequence>& cache() {
  static DataCache<Sequence> c;
  return c;
}
}  // namespace

std::shared_ptr<const Sequence> Sequence::load(const std::string& path) {
  return fromJson(loadJsonAssetOf("sequence", path), path);
}

std::shared_ptr<const Sequence> Sequence::get(const std::string& path) {
  return cache().get(path, [](const std::string& p) { return load(p); });
}

// Only the cache's own references go; players and fields that hold a sequence keep it alive.
void Sequence::clearCache() { cache().clear(); }

// The loader goes through the cache, so a file is parsed and checked while the field is being
// read, not when playback starts.
void FieldTraits<SequenceRef>::read(const Json& j, SequenceRef& out, RefResolver&) {
  readAssetRef(j, out, "a sequence path or null", [](SequenceRef& r) { r.sequence = Sequence::get(r.path); });
}

}  // namespace qb
