#pragma once
// Plays an authored cutscene (a Sequence file) on the game clock: moves, shows and hides
// objects, moves the camera, changes world text and fires markers, each marker once at its time
// even when one frame passes several (in time order).
//
// Sequence time starts at 0 inside play(): keys and markers at 0 take effect at once; from the
// next frame on it advances by the frame's game time. While a camera track runs, the camera
// stops following its target and any follow-zoom control driving it rests; both come back when
// the sequence ends or stops.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Sequence.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace qb {

class Camera;
class CameraFollowZoom;
class ComponentRegistry;
class GameObject;
class WorldText;

class SequencePlayer : public Component {
 public:
  /// Objects that numbered targets of a sequence name (target 0 is the first).
  std::vector<Handle<GameObject>> bindings;
  /// Operation called on this object's components when a sequence reaches its end ("": none).
  std::string onFinished;
  /// Play the sequence before the first frame.
  bool playOnAwake = false;

  /// The sequence played by play(); a playing one stops first.
  void setSequence(std::shared_ptr<const Sequence> sequence);
  const Sequence* sequence() const { return seq_.get(); }

  /// Plays from the start. While already playing (or holding at the end) it does nothing, so a
  /// caller may ask every frame.
  void play();
  /// Switches to another sequence and plays it from the start, even when one is playing.
  void play(std::shared_ptr<const Sequence> sequence);
  /// Stops where it is; objects keep the state the sequence gave them. No finished call.
  void stop();
  /// Playing, or holding at the end of a "hold" sequence.
  bool isPlaying() const { return playing_; }
  /// The last play reached the end (reset by play).
  bool finished() const { return finished_; }
  /// Seconds into the sequence.
  double time() const { return t_; }

  /// Registers the class, its fields (sequence, bindings, onFinished, playOnAwake) and the
  /// operations "playSequence" and "stopSequence".
  static void registerClass(ComponentRegistry& registry);

  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  struct TrackRun {
    Handle<GameObject> object;
    Handle<Camera> camera;
    Handle<WorldText> text;
    Vec3 startPosition{0.0f};
    float startViewHeight = 0.0f;
    int lastKey = -1;     // active / text: the key applied last
    bool landed = false;  // move / camera: the last key has been applied
    bool took = false;    // camera: follow and zoom were taken over
  };
  GameObject* resolve(const SequenceTarget& t, const char* what, int index);
  void begin();
  void advance();
  void applyTracks(double t);
  bool fireMarkers(double t);
  void startPass();
  void finish();
  void releaseCamera();

  SequenceRef sequenceField_;
  std::shared_ptr<const Sequence> seq_;
  std::vector<TrackRun> runs_;
  std::vector<Handle<CameraFollowZoom>> restedZooms_;
  Handle<Camera> takenCamera_;
  Handle<GameObject> cameraTarget_;
  double t_ = 0.0;
  size_t nextMarker_ = 0;
  bool playing_ = false;
  bool holding_ = false;
  bool finished_ = false;
  unsigned gen_ = 0;
  bool warnedEmpty_ = false;
  double lastFrameTime_ = 0.0;  // frame time last counted (play counts its own frame)
};

}  // namespace qb
