/*
 * Parses animation controllers from JSON, checks them strictly and hands them out read-only.
 * fromJson drives a Parser that writes straight into the new controller's lists and turns names
 * into indexes, so the order matters: parameters and clips first, then all state names, then the
 * state bodies with their transitions, and last the any-state transitions and the entry. A mistake
 * throws a DataError that names the source and the place, and no half-read controller gets out.
 * get adds a cache by path on top of load, and firstReport lets animators sharing a controller log
 * a problem once.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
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

namespace {

// Keys beginning with "//" act as notes in the data. Searching backwards from position 0 tests the
// start of the key only.
bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// Rejects misspelt keys, which would otherwise be dropped without a word; note keys pass in every
// object checked here.
void checkKeys(const Json& obj, std::initializer_list<const char*> allowed, const std::string& where) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (isComment(it.key())) continue;
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; }))
      throw DataError(where + ": unknown key \"" + it.key() + "\"");
  }
}

// Checks the kind only; callers check the range themselves.
double number(const Json& j, const std::string& where, const char* what) {
  if (!j.is_number()) throw DataError(where + ": \"" + what + "\" must be a number, got " + jsonKind(j));
  return j.get<double>();
}

// Strips spaces and tabs, no other white space. For "  a b " b is 2 and e is 4, so three
// characters, "a b", remain.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

const char* typeName(AnimParamType t) {
  switch (t) {
    case AnimParamType::Bool: return "bool";
    case AnimParamType::Int: return "int";
    case AnimParamType::Float: return "float";
    case AnimParamType::Trigger: return "trigger";
  }
  return "?";
}

// Working state for one fromJson call. The vectors are references into the controller being built,
// so a Parser must not outlive it. Each map gives a name's position in the matching vector, and
// these positions are what clips, states and transitions store.
struct Parser {
  std::string source;
  AnimatorController* out = nullptr;
  std::vector<AnimParam>& params;
  std::vector<AnimClip>& clips;
  std::vector<AnimState>& states;
  std::map<std::string, int> paramIndex, clipIndex, stateIndex;

  std::string at(const std::string& what) const { return "animator controller '" + source + "': " + what; }

  // Accepts the short form "move": "bool" as well as an object with "type" and an optional
  // "default". Both end up in type and def, so the checks below are shared.
  void readParams(const Json& j) {
    if (!j.is_object()) throw DataError(at("\"parameters\" must be an object of name: type"));
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (isComment(it.key())) continue;
      const std::string where = at("parameter '" + it.key() + "'");
      AnimParam p;
      p.name = it.key();
      const Json* type = &it.value();
      const Json* def = nullptr;
      if (it.value().is_object()) {
        checkKeys(it.value(), {"type", "default"}, where);
        if (!it.value().contains("type")) throw DataError(where + ": no \"type\"");
        type = &it.value().at("type");
        if (it.value().contains("default")) def = &it.value().at("default");
      }
      if (!type->is_string()) throw DataError(where + ": the type must be \"bool\", \"int\", \"float\" or \"trigger\"");
      const std::string t = type->get<std::string>();
      if (t == "bool") p.type = AnimParamType::Bool;
      else if (t == "int") p.type = AnimParamType::Int;
      else if (t == "float") p.type = AnimParamType::Float;
      else if (t == "trigger") p.type = AnimParamType::Trigger;
      else throw DataError(where + ": unknown type \"" + t + "\" (bool, int, float or trigger)");
      // The default must match the declared type: an int takes 3 but not 3.0, and a trigger takes
      // none, so it falls through to the error.
      if (def) {
        if (p.type == AnimParamType::Bool && def->is_boolean()) p.defaultValue = def->get<bool>() ? 1.0f : 0.0f;
        else if (p.type == AnimParamType::Int && def->is_number_integer())
          p.defaultValue = static_cast<float>(limits::wholeIn(*def, -16777216, 16777216, where, "default"));
        else if (p.type == AnimParamType::Float && def->is_number())
          p.defaultValue =
              static_cast<float>(limits::numberIn(*def, -limits::kMagnitude, limits::kMagnitude, where, "default"));
        else throw DataError(where + ": the default does not suit a " + t + " parameter");
      }
      // Taken before the push, so it is the index the new element is about to get. Animators use
      // the same index for their values.
      paramIndex[p.name] = static_cast<int>(params.size());
      params.push_back(std::move(p));
    }
  }

  // Parses the text first for the sake of a precise error; the separate parts are then dropped,
  // and the reference is built from the whole text.
  SpriteRef sprite(const Json& j, const std::string& where) {
    if (!j.is_string()) throw DataError(where + ": a frame's sprite must be text like \"atlas/name:frame\"");
    std::string a, n, err;
    int f = 0;
    if (!SpriteRef::parse(j.get<std::string>(), a, n, f, &err)) throw DataError(where + ": " + err);
    return SpriteRef(j.get<std::string>());
  }

  // Builds a clip in one of three forms: a list of frames, a run of consecutive frames from
  // "sprite" and "count", or no frames and just a "length". With "frameTime" 0.25, a sprite at
  // frame 4 and "count" 3, it holds frames 4, 5 and 6, frameEnds 0.25, 0.5 and 0.75, and length
  // 0.75.
  void readClip(const std::string& name, const Json& j) {
    const std::string where = at("clip '" + name + "'");
    if (!j.is_object()) throw DataError(where + ": must be an object");
    checkKeys(j, {"frames", "sprite", "count", "frameTime", "length", "loop", "events"}, where);
    AnimClip c;
    c.name = name;
    std::optional<double> frameTime;
    if (j.contains("frameTime")) {
      frameTime = number(j.at("frameTime"), where, "frameTime");
      if (!(*frameTime > 0.0)) throw DataError(where + ": \"frameTime\" must be above 0 seconds");
      limits::numberIn(j.at("frameTime"), 0.0, limits::kSeconds, where, "frameTime");
    }
    std::vector<double> durations;
    // Complains only when a frame really needs the shared time, so a clip whose frames all carry
    // their own "time" may leave "frameTime" out.
    auto needFrameTime = [&]() {
      if (!frameTime) throw DataError(where + ": frames without their own \"time\" need \"frameTime\"");
      return *frameTime;
    };
    if (j.contains("frames") && j.contains("sprite"))
      throw DataError(where + ": give \"frames\" or \"sprite\" with \"count\", not both");
    if (j.contains("frames")) {
      const Json& fr = j.at("frames");
      if (!fr.is_array()) throw DataError(where + ": \"frames\" must be an array");
      if (fr.size() > static_cast<size_t>(limits::kClipFrames))
        throw DataError(where + ": " + std::to_string(fr.size()) + " frames, more than a clip may have (" +
                        std::to_string(limits::kClipFrames) + ")");
      for (size_t i = 0; i < fr.size(); ++i) {
        const std::string fw = where + ": frame " + std::to_string(i);
        if (fr[i].is_object()) {
          checkKeys(fr[i], {"sprite", "time"}, fw);
          if (!fr[i].contains("sprite")) throw DataError(fw + ": no \"sprite\"");
          c.frames.push_back(sprite(fr[i].at("sprite"), fw));
          const double t = fr[i].contains("time") ? number(fr[i].at("time"), fw, "time") : needFrameTime();
          if (!(t > 0.0)) throw DataError(fw + ": \"time\" must be above 0 seconds");
          // The shared frameTime was held to the same limit above, so only a frame's own "time"
          // can exceed it here, and the key is sure to exist.
          if (t > limits::kSeconds) limits::numberIn(fr[i].at("time"), 0.0, limits::kSeconds, fw, "time");
          durations.push_back(t);
        } else {
          c.frames.push_back(sprite(fr[i], fw));
          durations.push_back(needFrameTime());
        }
      }
    } else if (j.contains("sprite")) {
      // Without "count" the clip has a single frame.
      const Json& cnt = j.contains("count") ? j.at("count") : Json(1);
      if (!cnt.is_number_integer()) throw DataError(where + ": \"count\" must be a whole number of 1 or more");
      const long long count = limits::wholeIn(cnt, 1, limits::kClipFrames, where, "count");
      const SpriteRef base = sprite(j.at("sprite"), where);
      // Computed in long long, so the check itself cannot overflow. It keeps base.frame() + i
      // below within int: a base of 2147483647 allows a count of 1 but not 2.
      if (static_cast<long long>(base.frame()) + count - 1 > 2147483647LL)
        throw DataError(where + ": \"count\" runs past the last frame number");
      for (int i = 0; i < static_cast<int>(count); ++i) {
        c.frames.push_back(base.withFrame(base.frame() + i));
        durations.push_back(needFrameTime());
      }
    }
    double t = 0.0;
    // Running sum: durations 0.5 and 0.25 give ends 0.5 and 0.75. Since each duration is above 0
    // the ends are in ascending order, which the binary search in frameAt needs.
    for (double d : durations) c.frameEnds.push_back(t += d);
    c.length = t;
    if (j.contains("length")) {
      if (!c.frames.empty()) throw DataError(where + ": \"length\" is only for clips without frames");
      c.length = limits::numberIn(j.at("length"), 0.0, limits::kSeconds, where, "length");
    }
    // Animator divides by the length and takes remainders with it, so 0 must never get through.
    if (!(c.length > 0.0)) throw DataError(where + ": no frames (and no \"length\"): the clip would last no time");
    if (j.contains("loop")) {
      if (!j.at("loop").is_boolean()) throw DataError(where + ": \"loop\" must be true or false");
      c.loop = j.at("loop").get<bool>();
    }
    // Comes after the frames, because an event given by "frame" takes its time from frameEnds, and
    // the range check needs the final length.
    if (j.contains("events")) {
      const Json& ev = j.at("events");
      if (!ev.is_array()) throw DataError(where + ": \"events\" must be an array");
      for (size_t i = 0; i < ev.size(); ++i) {
        const std::string ew = where + ": event " + std::to_string(i);
        if (!ev[i].is_object()) throw DataError(ew + ": must be an object");
        checkKeys(ev[i], {"time", "frame", "call", "arg"}, ew);
        ClipEvent e;
        // Equal answers mean that both keys are present or neither is.
        if (ev[i].contains("time") == ev[i].contains("frame"))
          throw DataError(ew + ": give either \"time\" or \"frame\"");
        if (ev[i].contains("time")) {
          e.time = number(ev[i].at("time"), ew, "time");
        } else {
          const Json& f = ev[i].at("frame");
          // The sign is tested before the value is read as size_t, where a negative number would
          // turn into a huge one. A clip without frames has no valid index at all.
          if (!f.is_number_integer() || f.get<long long>() < 0 || f.get<size_t>() >= c.frames.size())
            throw DataError(ew + ": \"frame\" must be a frame index from 0 to " + std::to_string(c.frames.size()) +
                            " - 1");
          const size_t fi = f.get<size_t>();
          // A frame starts where the one before it ends: with ends 0.5, 0.75 and 1.0, frame 2
          // starts at 0.75.
          e.time = fi == 0 ? 0.0 : c.frameEnds[fi - 1];
        }
        // The exact end is allowed. In a looping clip such an event falls at the same moment as
        // the next pass's events at 0, and fires before them.
        if (e.time < 0.0 || e.time > c.length)
          throw DataError(ew + ": time " + std::to_string(e.time) + " lies outside the clip (0 to " +
                          std::to_string(c.length) + " s)");
        if (!ev[i].contains("call") || !ev[i].at("call").is_string() || ev[i].at("call").get<std::string>().empty())
          throw DataError(ew + ": \"call\" must name an operation");
        e.op = ev[i].at("call").get<std::string>();
        e.arg = readOpArg(ev[i].contains("arg") ? ev[i].at("arg") : Json(), ew);
        c.events.push_back(std::move(e));
      }
      // Animator fires events in list order, so they must be sorted by time. The stable sort keeps
      // events of equal time in the order of the file.
      std::stable_sort(c.events.begin(), c.events.end(),
                       [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    clipIndex[name] = static_cast<int>(clips.size());
    clips.push_back(std::move(c));
  }

  // Turns one test into a parameter index, an operator and a number. Bool and trigger tests become
  // IsTrue or IsFalse and leave c.value unused; int and float parameters must be compared with a
  // number. Needs paramIndex to be filled.
  AnimCondition condition(const Json& j, const std::string& where) {
    if (!j.is_string())
      throw DataError(where + ": a condition must be text like \"move\", \"!move\" or \"state == 2\"");
    const std::string text = j.get<std::string>();
    const std::string cw = where + ": condition \"" + text + "\"";
    std::string s = trim(text);
    AnimCondition c;
    bool negate = false;
    // A leading "!" negates unless it begins "!=", which belongs to the comparison.
    if (!s.empty() && s[0] == '!' && (s.size() < 2 || s[1] != '=')) {
      negate = true;
      s = trim(s.substr(1));
    }
    // The two-character operators must come first. Otherwise "state >= 2" would match ">" and
    // leave "= 2" as the right side; as it is, the name is "state" and the right side "2".
    static const std::pair<const char*, AnimCondition::Op> ops[] = {
        {"==", AnimCondition::Equal},     {"!=", AnimCondition::NotEqual}, {">=", AnimCondition::GreaterEqual},
        {"<=", AnimCondition::LessEqual}, {">", AnimCondition::Greater},   {"<", AnimCondition::Less}};
    std::string name = s, rhs;
    bool compare = false;
    for (const auto& [tok, op] : ops) {
      const auto p = s.find(tok);
      if (p != std::string::npos) {
        name = trim(s.substr(0, p));
        rhs = trim(s.substr(p + std::char_traits<char>::length(tok)));
        c.op = op;
        compare = true;
        break;
      }
    }
    if (name.empty()) throw DataError(cw + ": no parameter named");
    auto it = paramIndex.find(name);
    if (it == paramIndex.end()) throw DataError(cw + ": unknown parameter '" + name + "'");
    c.param = it->second;
    const AnimParam& p = params[static_cast<size_t>(c.param)];
    if (negate && compare) throw DataError(cw + ": use either \"!\" or a comparison");
    if (!compare) {
      if (p.type == AnimParamType::Int || p.type == AnimParamType::Float)
        throw DataError(cw + ": a " + typeName(p.type) + " parameter needs a comparison such as \"" + name + " > 0\"");
      if (negate && p.type == AnimParamType::Trigger)
        throw DataError(cw + ": a trigger cannot be tested for being unset");
      c.op = negate ? AnimCondition::IsFalse : AnimCondition::IsTrue;
      return c;
    }
    if (p.type == AnimParamType::Trigger) throw DataError(cw + ": a trigger is tested by its name alone");
    if (p.type == AnimParamType::Bool) {
      if ((c.op != AnimCondition::Equal && c.op != AnimCondition::NotEqual) || (rhs != "true" && rhs != "false"))
        throw DataError(cw + ": a bool compares only with == true, == false, != true or != false");
      // Folds the four spellings into two: "!= false" makes both comparisons false, so they agree
      // and want is true, the same as "== true".
      const bool want = (rhs == "true") == (c.op == AnimCondition::Equal);
      c.op = want ? AnimCondition::IsTrue : AnimCondition::IsFalse;
      return c;
    }
    char* end = nullptr;
    const double v = std::strtod(rhs.c_str(), &end);
    // The whole right side has to be used up, so "2x" fails, and so do "inf" and "nan", which
    // strtod itself accepts.
    if (rhs.empty() || end != rhs.c_str() + rhs.size() || !std::isfinite(v))
      throw DataError(cw + ": \"" + rhs + "\" is not a number");
    // Goes by the value, not the spelling: "2.0" is accepted for an int, "2.5" is not.
    if (p.type == AnimParamType::Int && v != std::floor(v))
      throw DataError(cw + ": an int parameter compares with whole numbers");
    c.value = static_cast<float>(v);
    return c;
  }

  // Reads one transition; any marks those from "anyState", which alone may carry
  // "canTransitionToSelf". Every state name must be in stateIndex beforehand, as "to" may point at
  // a state whose body is read later.
  AnimTransition transition(const Json& j, const std::string& where, bool any) {
    if (!j.is_object()) throw DataError(where + ": must be an object");
    if (any) checkKeys(j, {"to", "when", "exitTime", "canTransitionToSelf"}, where);
    else checkKeys(j, {"to", "when", "exitTime"}, where);
    AnimTransition t;
    if (!j.contains("to") || !j.at("to").is_string()) throw DataError(where + ": \"to\" must name a state");
    auto it = stateIndex.find(j.at("to").get<std::string>());
    if (it == stateIndex.end()) throw DataError(where + ": unknown state '" + j.at("to").get<std::string>() + "'");
    t.to = it->second;
    // "when" may be a single condition or an array, whose conditions must all hold.
    if (j.contains("when")) {
      const Json& w = j.at("when");
      if (w.is_array()) {
        for (const auto& c : w) t.conditions.push_back(condition(c, where));
      } else {
        t.conditions.push_back(condition(w, where));
      }
    }
    if (j.contains("exitTime")) {
      // The range reaches below 0 so that a value like -1 gets the clearer message of the next
      // check.
      t.exitTime = limits::numberIn(j.at("exitTime"), -limits::kSeconds, limits::kSeconds, where, "exitTime");
      if (*t.exitTime < 0.0) throw DataError(where + ": \"exitTime\" cannot be negative");
    }
    // An empty "when" array counts as no condition. An exitTime of 0 is enough to pass.
    if (t.conditions.empty() && !t.exitTime)
      throw DataError(where + ": needs \"when\" or \"exitTime\" (it would fire at once, every frame)");
    if (j.contains("canTransitionToSelf")) {
      if (!j.at("canTransitionToSelf").is_boolean())
        throw DataError(where + ": \"canTransitionToSelf\" must be true or false");
      t.canTransitionToSelf = j.at("canTransitionToSelf").get<bool>();
    }
    return t;
  }
};

// Created on first use, so it does not depend on the order in which other static objects are set
// up.
DataCache<AnimatorController>& cache() {
  static DataCache<AnimatorController> c;
  return c;
}

}  // namespace

// Finds the first frame whose end lies strictly after t. With ends 0.5 and 0.75, t = 0.5 already
// gives frame 1; t = 0.75 and anything later stay on frame 1, which holds a finished clip on its
// last frame. Gives -1 for a clip without frames.
int AnimClip::frameAt(double t) const {
  if (frameEnds.empty()) return -1;
  const auto it = std::upper_bound(frameEnds.begin(), frameEnds.end(), t);
  if (it == frameEnds.end()) return static_cast<int>(frameEnds.size()) - 1;
  return static_cast<int>(it - frameEnds.begin());
}

// Each section relies on the maps filled by the sections before it. If anything throws, the shared
// pointer frees the partly filled controller.
std::shared_ptr<const AnimatorController> AnimatorController::fromJson(const Json& root, std::string source) {
  auto ctl = std::shared_ptr<AnimatorController>(new AnimatorController());
  ctl->source_ = std::move(source);
  Parser p{ctl->source_, ctl.get(), ctl->params_, ctl->clips_, ctl->states_, {}, {}, {}};
  if (!root.is_object()) throw DataError(p.at("the top level must be an object"));
  checkKeys(root, {"parameters", "clips", "entry", "states", "anyState"}, p.at("top level"));
  if (root.contains("parameters")) p.readParams(root.at("parameters"));
  if (root.contains("clips")) {
    const Json& cl = root.at("clips");
    if (!cl.is_object()) throw DataError(p.at("\"clips\" must be an object of name: clip"));
    for (auto it = cl.begin(); it != cl.end(); ++it)
      if (!isComment(it.key())) p.readClip(it.key(), it.value());
  }
  if (!root.contains("states") || !root.at("states").is_object())
    throw DataError(p.at("\"states\" must be an object of name: state"));
  const Json& st = root.at("states");
  // Names first, so transitions may point at any state.
  for (auto it = st.begin(); it != st.end(); ++it) {
    if (isComment(it.key())) continue;
    // The states are added here with their names alone. No state is added after this loop, so the
    // reference s in the next loop stays valid while its transitions are read.
    p.stateIndex[it.key()] = static_cast<int>(ctl->states_.size());
    AnimState s;
    s.name = it.key();
    ctl->states_.push_back(std::move(s));
  }
  if (ctl->states_.empty()) throw DataError(p.at("no states"));
  for (auto it = st.begin(); it != st.end(); ++it) {
    if (isComment(it.key())) continue;
    const std::string where = p.at("state '" + it.key() + "'");
    const Json& j = it.value();
    if (!j.is_object()) throw DataError(where + ": must be an object");
    checkKeys(j, {"clip", "speed", "speedParameter", "transitions"}, where);
    AnimState& s = ctl->states_[static_cast<size_t>(p.stateIndex[it.key()])];
    // An explicit null means the same as leaving "clip" out: the state plays no clip, and its
    // normalized time counts seconds.
    if (j.contains("clip") && !j.at("clip").is_null()) {
      if (!j.at("clip").is_string()) throw DataError(where + ": \"clip\" must name a clip");
      auto c = p.clipIndex.find(j.at("clip").get<std::string>());
      if (c == p.clipIndex.end()) throw DataError(where + ": unknown clip '" + j.at("clip").get<std::string>() + "'");
      s.clip = c->second;
    }
    if (j.contains("speed")) {
      s.speed = static_cast<float>(limits::numberIn(j.at("speed"), -1000.0, 1000.0, where, "speed"));
      // Together with the clamping in Animator::update this keeps clip time from running
      // backwards. A speed of 0 is allowed and holds the state on its first frame.
      if (s.speed < 0.0f) throw DataError(where + ": \"speed\" cannot be negative");
    }
    if (j.contains("speedParameter")) {
      const Json& sp = j.at("speedParameter");
      // A value that is not text is treated as a name not found, so one message covers both
      // mistakes, and the type is looked up only for a parameter that exists.
      auto pi = sp.is_string() ? p.paramIndex.find(sp.get<std::string>()) : p.paramIndex.end();
      if (pi == p.paramIndex.end() || ctl->params_[static_cast<size_t>(pi->second)].type != AnimParamType::Float)
        throw DataError(where + ": \"speedParameter\" must name a float parameter");
      s.speedParam = pi->second;
    }
    if (j.contains("transitions")) {
      const Json& tr = j.at("transitions");
      if (!tr.is_array()) throw DataError(where + ": \"transitions\" must be an array");
      for (size_t i = 0; i < tr.size(); ++i)
        s.transitions.push_back(p.transition(tr[i], where + ": transition " + std::to_string(i), false));
    }
  }
  if (root.contains("anyState")) {
    const Json& an = root.at("anyState");
    if (!an.is_array()) throw DataError(p.at("\"anyState\" must be an array of transitions"));
    for (size_t i = 0; i < an.size(); ++i)
      ctl->anyState_.push_back(p.transition(an[i], p.at("any-state transition " + std::to_string(i)), true));
  }
  // nlohmann::json walks an object's keys in sorted order, not in file order, so there is no
  // "first" state to fall back on. The entry may be left out only when there is a single state.
  if (root.contains("entry")) {
    const Json& e = root.at("entry");
    auto it = e.is_string() ? p.stateIndex.find(e.get<std::string>()) : p.stateIndex.end();
    if (it == p.stateIndex.end()) throw DataError(p.at("\"entry\" must name a state"));
    ctl->entry_ = it->second;
  } else if (ctl->states_.size() == 1) {
    ctl->entry_ = 0;
  } else {
    throw DataError(p.at("\"entry\" must name the starting state"));
  }
  return ctl;
}

// Reads and parses on every call, past the cache. The path doubles as the source named in error
// messages and warnings.
std::shared_ptr<const AnimatorController> AnimatorController::load(const std::string& path) {
  return fromJson(loadJsonAssetOf("animator controller", path), path);
}

// Looks the path up in the shared cache, with load as the way to fill a gap.
std::shared_ptr<const AnimatorController> AnimatorController::get(const std::string& path) {
  return cache().get(path, [](const std::string& p) { return load(p); });
}

// Animators hold their controller by shared pointer, so those already playing keep the one they
// have.
void AnimatorController::clearCache() { cache().clear(); }

// Linear search giving the index that transitions, speed parameters and the animators' values
// share, or -1 for an unknown name.
int AnimatorController::parameterIndex(const std::string& name) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::stateIndex(const std::string& name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

// True the first time a pair is seen and false after that, since insert reports whether the entry
// was new. The line break keeps the two parts apart, so "ab" with "c" and "a" with "bc" stay
// different entries.
bool AnimatorController::firstReport(const std::string& kind, const std::string& name) const {
  return reported_.insert(kind + '\n' + name).second;
}

// The callback resolves the stored path through the cached get; Animator::awake later picks the
// controller up from this reference.
void FieldTraits<AnimatorControllerRef>::read(const Json& j, AnimatorControllerRef& out, RefResolver&) {
  readAssetRef(j, out, "a controller path or null",
               [](AnimatorControllerRef& r) { r.controller = AnimatorController::get(r.path); });
}

}  // namespace qb
