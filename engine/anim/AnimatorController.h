#pragma once
// An animation state machine as data: parameters, clips (sprite frames with frame times and
// events), states and the transitions between them. One JSON file per character:
//
//   { "parameters": { "move": "bool", "state": "int", "speedATK": { "type": "float", "default": 1 },
//                     "RollingAir": "trigger" },
//     "clips": {
//       "idle":  { "frames": ["hero/idle:0", "hero/idle:1"], "frameTime": 0.1, "loop": true },
//       "run":   { "sprite": "hero/run", "count": 6, "frameTime": 0.08, "loop": true,
//                  "events": [ { "frame": 2, "call": "Footstep" } ] },
//       "swing": { "frames": [ { "sprite": "hero/swing:0", "time": 0.05 }, "hero/swing:1" ],
//                  "frameTime": 0.1, "events": [ { "time": 0.05, "call": "Hit", "arg": 2 } ] } },
//     "entry": "idle",
//     "states": {
//       "idle":  { "clip": "idle", "transitions": [ { "to": "run", "when": ["move"] } ] },
//       "run":   { "clip": "run", "transitions": [ { "to": "idle", "when": ["!move"] } ] },
//       "swing": { "clip": "swing", "speedParameter": "speedATK",
//                  "transitions": [ { "to": "idle", "exitTime": 1 } ] } },
//     "anyState": [ { "to": "swing", "when": ["RollingAir", "state == 2"] } ] }
//
// Conditions: "name" (bool true, or trigger set), "!name" (bool false), "name OP number" with
// OP one of == != > < >= <= (int and float; bool takes == true / == false). A transition fires
// when all its conditions hold and, with "exitTime", once the state's normalized time (clip
// loops played, 1 = one pass) has reached that value. Triggers a fired transition tests are
// consumed. Any-state transitions are tested first and, unless "canTransitionToSelf" is true,
// not while already in their target state.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FieldTraits.h"
#include "engine/core/OpArg.h"
#include "engine/render/SpriteRef.h"

namespace qb {

enum class AnimParamType { Bool, Int, Float, Trigger };

struct AnimParam {
  std::string name;
  AnimParamType type = AnimParamType::Bool;
  /// Starting value (bools and triggers as 0 or 1).
  float defaultValue = 0.0f;
};

/// An operation called on the animated object when playback passes a point of a clip.
struct ClipEvent {
  /// Seconds into the clip.
  double time = 0.0;
  std::string op;
  OpArg arg;
};

struct AnimClip {
  std::string name;
  std::vector<SpriteRef> frames;
  /// End time of each frame, seconds into the clip (ascending).
  std::vector<double> frameEnds;
  /// Seconds for one pass.
  double length = 0.0;
  bool loop = false;
  /// Sorted by time (file order within one time).
  std::vector<ClipEvent> events;
  /// Index of the frame shown `t` seconds into one pass (the last frame from the end on).
  int frameAt(double t) const;
};

struct AnimCondition {
  enum Op { IsTrue, IsFalse, Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual };
  int param = -1;
  Op op = IsTrue;
  float value = 0.0f;
};

struct AnimTransition {
  int to = -1;
  std::vector<AnimCondition> conditions;
  /// Normalized time of the source state from which the transition may fire.
  std::optional<double> exitTime;
  /// Any-state transitions only: may fire while already in the target state.
  bool canTransitionToSelf = false;
};

struct AnimState {
  std::string name;
  /// Index into clips, -1 for a state without a clip (it keeps the last picture and counts
  /// normalized time in seconds).
  int clip = -1;
  /// Playback rate factor.
  float speed = 1.0f;
  /// Float parameter multiplying the rate, -1 for none.
  int speedParam = -1;
  std::vector<AnimTransition> transitions;
};

class AnimatorController {
 public:
  /// Builds and checks a controller; `source` names it in messages. Throws DataError naming
  /// the source and what is wrong.
  static std::shared_ptr<const AnimatorController> fromJson(const nlohmann::json& root, std::string source);
  /// Loads a controller file relative to the asset roots. Throws DataError.
  static std::shared_ptr<const AnimatorController> load(const std::string& path);
  /// The cached controller of a path, loaded on first use. Throws DataError.
  static std::shared_ptr<const AnimatorController> get(const std::string& path);
  static void clearCache();

  const std::string& source() const { return source_; }
  const std::vector<AnimParam>& parameters() const { return params_; }
  const std::vector<AnimClip>& clips() const { return clips_; }
  const std::vector<AnimState>& states() const { return states_; }
  const std::vector<AnimTransition>& anyState() const { return anyState_; }
  int entryState() const { return entry_; }
  /// Parameter index by name, -1 when unknown.
  int parameterIndex(const std::string& name) const;
  /// State index by name, -1 when unknown.
  int stateIndex(const std::string& name) const;

  /// True the first time a (kind, name) pair is asked about: for logging a problem once.
  bool firstReport(const std::string& kind, const std::string& name) const;

 private:
  std::string source_;
  std::vector<AnimParam> params_;
  std::vector<AnimClip> clips_;
  std::vector<AnimState> states_;
  std::vector<AnimTransition> anyState_;
  int entry_ = 0;
  mutable std::set<std::string> reported_;
};

/// A controller named by a field: the path from data and the loaded controller.
struct AnimatorControllerRef {
  std::string path;
  std::shared_ptr<const AnimatorController> controller;
  explicit operator bool() const { return controller != nullptr; }
};

template <>
struct FieldTraits<AnimatorControllerRef> {
  static std::string name() { return "animator controller"; }
  /// A controller path, or null for none; the file is loaded and checked at once (a bad file is
  /// a FieldError carrying the controller's own message).
  static void read(const nlohmann::json& j, AnimatorControllerRef& out, RefResolver&);
};

}  // namespace qb
