#pragma once
// An authored cutscene as data: tracks that move objects, switch them on and off, move the
// camera and change world text, and markers that call operations by name.
//
//   { "duration": 6, "wrap": "none",
//     "tracks": [
//       { "type": "move", "target": "Whale", "space": "world",
//         "keys": [ { "time": 0 }, { "time": 2, "position": [3, 1], "ease": "inOut" } ] },
//       { "type": "active", "target": "/Hub/Fish", "keys": [ { "time": 0, "active": true },
//                                                            { "time": 4, "active": false } ] },
//       { "type": "camera", "keys": [ { "time": 0, "position": [0, 0], "viewHeight": 5 },
//                                     { "time": 3, "position": [4, 0], "viewHeight": 3, "ease": "out" } ] },
//       { "type": "text", "target": "Caption", "keys": [ { "time": 1, "text": "..." },
//                                                        { "time": 4, "text": "" } ] } ],
//     "markers": [ { "time": 5.5, "target": ".", "call": "ChangeScene2", "arg": 4 } ] }
//
// Targets: "." is the player's own object; "Child/Path" is looked up below the player's object,
// then from the scene's roots, then as any object of that name; "/Root/Child" is a path from
// the scene's roots; a number is an entry of the player's "bindings" field. Inactive objects are
// found too. The camera track's target defaults to the main camera.
//
// Keys: a move or camera key without "position" stands for where the object was when the
// sequence started; 2 numbers keep the object's z. "ease" shapes the way into a key: "linear"
// (default), "in", "out", "inOut" or "step" (jump at the key). A track leaves its object alone
// before its first key and after its last.
//
// "duration" defaults to the last key or marker. "wrap": "none" stops at the end, "hold" stays
// at the end (still playing, until stopped), "loop" starts over (markers fire on every pass).
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/core/OpArg.h"

namespace qb {

enum class Ease { Linear, In, Out, InOut, Step };
/// The eased fraction of a segment, for u from 0 to 1.
float applyEase(Ease e, float u);

/// An object named in a sequence: a path (see above) or an index into the player's bindings.
struct SequenceTarget {
  std::string path;  ///< "" when `binding` is used or nothing was named
  int binding = -1;
  /// How the target reads in messages.
  std::string describe() const;
};

struct SequenceKey {
  double time = 0.0;
  Ease ease = Ease::Linear;
  /// move / camera: the position (nothing: where the object stood at the start)
  std::optional<Vec3> position;
  bool hasZ = false;
  /// camera: the view height, world units
  std::optional<float> viewHeight;
  /// active: the state to switch to
  bool active = true;
  /// text: the words shown
  std::string text;
};

struct SequenceTrack {
  enum Kind { Move, Active, Camera, Text };
  Kind kind = Move;
  SequenceTarget target;
  /// move: world or local position
  bool local = false;
  /// Sorted by time.
  std::vector<SequenceKey> keys;
};

struct SequenceMarker {
  double time = 0.0;
  SequenceTarget target;  ///< defaults to "."
  std::string op;
  OpArg arg;
};

class Sequence {
 public:
  enum class Wrap { None, Hold, Loop };

  /// Builds and checks a sequence; `source` names it in messages. Throws DataError.
  static std::shared_ptr<const Sequence> fromJson(const nlohmann::json& root, std::string source);
  /// Loads a sequence file relative to the asset roots. Throws DataError.
  static std::shared_ptr<const Sequence> load(const std::string& path);
  /// Cached load. Throws DataError.
  static std::shared_ptr<const Sequence> get(const std::string& path);
  static void clearCache();

  const std::string& source() const { return source_; }
  /// Seconds.
  double duration() const { return duration_; }
  Wrap wrap() const { return wrap_; }
  const std::vector<SequenceTrack>& tracks() const { return tracks_; }
  /// Sorted by time (file order within one time).
  const std::vector<SequenceMarker>& markers() const { return markers_; }

  /// True the first time a (kind, name) pair is asked about: for logging a problem once.
  bool firstReport(const std::string& kind, const std::string& name) const {
    return reported_.insert(kind + '\n' + name).second;
  }

 private:
  std::string source_;
  double duration_ = 0.0;
  Wrap wrap_ = Wrap::None;
  std::vector<SequenceTrack> tracks_;
  std::vector<SequenceMarker> markers_;
  mutable std::set<std::string> reported_;
};

/// A sequence named by a field: the path and the loaded sequence.
struct SequenceRef {
  std::string path;
  std::shared_ptr<const Sequence> sequence;
  explicit operator bool() const { return sequence != nullptr; }
};

template <>
struct FieldTraits<SequenceRef> {
  static std::string name() { return "sequence"; }
  /// A sequence path, or null for none; loaded and checked at once (a bad file is a FieldError
  /// carrying the sequence's own message).
  static void read(const nlohmann::json& j, SequenceRef& out, RefResolver&);
};

}  // namespace qb
