/*
 * Plays a Sequence on the objects of a scene. begin finds each track's object once and notes where
 * it stands; after that every update moves the clock and calls advance, which applies the tracks,
 * fires due markers, and then wraps or finishes. Markers can call back into play or stop, so both
 * change gen_, and the running advance leaves as soon as it sees another value. A camera track
 * borrows its camera from the target and zoom components that steer it, and releaseCamera hands it
 * back.
 */
#include "engine/anim/SequencePlayer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/anim/CallByName.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollowZoom.h"
#include "engine/render/WorldText.h"

namespace qb {

namespace {
// A looping sequence passing its end more often than this within one frame skips ahead.
constexpr int kMaxPassesPerFrame = 16;

// Depth first with the parent before its children, so the first match in that order wins when
// names repeat.
GameObject* findByName(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (Transform* c : root.transform().children())
    if (GameObject* g = findByName(c->gameObject(), name)) return g;
  return nullptr;
}

// For "Hub/Fish" the root must be called "Hub" and "Fish" is looked up below it. Several roots may
// share a name, so the search goes on when one of them lacks the rest of the path.
GameObject* fromRoots(World& world, const std::string& path) {
  const auto slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (GameObject* r : world.roots()) {
    if (r->name() != head) continue;
    if (slash == std::string::npos) return r;
    if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

// The value a key gives, where the key leaves it out: the start value.
Vec3 keyPosition(const SequenceKey& k, const Vec3& start) {
  if (!k.position) return start;
  // A key of (3, 1) on an object that started at z 5 gives (3, 1, 5).
  return k.hasZ ? *k.position : Vec3(k.position->x, k.position->y, start.z);
}
}  // namespace

// play is overloaded, so the cast selects the version without arguments for the operation.
void SequencePlayer::registerClass(ComponentRegistry& registry) {
  registry.add<SequencePlayer>("SequencePlayer")
      .field("sequence", &SequencePlayer::sequenceField_)
      .field("bindings", &SequencePlayer::bindings)
      .field("onFinished", &SequencePlayer::onFinished)
      .field("playOnAwake", &SequencePlayer::playOnAwake)
      .op("playSequence", static_cast<void (SequencePlayer::*)()>(&SequencePlayer::play))
      .op("stopSequence", &SequencePlayer::stop);
}

// A sequence already set from code wins over the one in the field.
void SequencePlayer::start() {
  if (!seq_ && sequenceField_.sequence) seq_ = sequenceField_.sequence;
  if (playOnAwake) play();
}

// Stops first, so the camera is handed back before the sequence is replaced. Playback does not
// start by itself.
void SequencePlayer::setSequence(std::shared_ptr<const Sequence> sequence) {
  stop();
  seq_ = std::move(sequence);
}

// Does nothing while already playing, which includes holding at the end, because playing_ stays
// true there.
void SequencePlayer::play() {
  if (!seq_ && sequenceField_.sequence) seq_ = sequenceField_.sequence;
  if (playing_) return;
  if (!seq_) {
    if (!warnedEmpty_) log::warn("sequence player on '", gameObject().name(), "' has no sequence to play");
    warnedEmpty_ = true;
    return;
  }
  begin();
}

// Unlike the version without arguments, this restarts even when something is playing. After a null
// sequence seq_ is empty, so a later play() falls back to the field.
void SequencePlayer::play(std::shared_ptr<const Sequence> sequence) {
  stop();
  seq_ = std::move(sequence);
  if (!seq_) {
    log::warn("sequence player on '", gameObject().name(), "' was given no sequence to play");
    return;
  }
  begin();
}

// Objects stay where the tracks left them and onFinished is not called. The new gen_ value makes
// an advance that is still on the call stack give up.
void SequencePlayer::stop() {
  if (!playing_) return;
  playing_ = false;
  holding_ = false;
  ++gen_;
  releaseCamera();
}

void SequencePlayer::onDestroy() {
  playing_ = false;
  releaseCamera();
}

// A plain path is tried below the player's object, then from the roots; the search by name through
// the whole scene is only for paths without a slash. A binding number outside the list finds
// nothing.
GameObject* SequencePlayer::resolve(const SequenceTarget& t, const char* what, int index) {
  GameObject* found = nullptr;
  if (t.binding >= 0) {
    if (static_cast<size_t>(t.binding) < bindings.size()) found = bindings[static_cast<size_t>(t.binding)].get();
  } else if (t.path == ".") {
    found = &gameObject();
  } else if (!t.path.empty() && t.path[0] == '/') {
    found = fromRoots(world(), t.path.substr(1));
  } else if (!t.path.empty()) {
    if (Transform* below = transform().find(t.path)) found = &below->gameObject();
    if (!found) found = fromRoots(world(), t.path);
    if (!found && t.path.find('/') == std::string::npos)
      for (GameObject* r : world().roots())
        if ((found = findByName(*r, t.path))) break;
  }
  // The record of reported problems belongs to the sequence, so players sharing one sequence
  // object log a missing target once between them.
  if (!found && seq_->firstReport(what, std::to_string(index) + " " + t.describe()))
    log::error("sequence '", seq_->source(), "': ", what, " ", index, " names ", t.describe(),
               ", which is not in the scene; it is skipped");
  return found;
}

// Needs seq_ to be set. runs_ runs parallel to the sequence's tracks by index, and a run whose
// object stays empty is skipped during playback.
void SequencePlayer::begin() {
  releaseCamera();
  runs_.assign(seq_->tracks().size(), TrackRun{});
  for (size_t i = 0; i < runs_.size(); ++i) {
    const SequenceTrack& tr = seq_->tracks()[i];
    TrackRun& run = runs_[i];
    GameObject* go = nullptr;
    if (tr.kind == SequenceTrack::Camera && tr.target.path.empty() && tr.target.binding < 0) {
      Camera* cam = Camera::main(world());
      if (cam) go = &cam->gameObject();
      else if (seq_->firstReport("camera", std::to_string(i)))
        log::error("sequence '", seq_->source(), "': camera track ", i, " finds no camera in the scene; it is skipped");
    } else {
      go = resolve(tr.target, "track", static_cast<int>(i));
    }
    if (!go) continue;
    if (tr.kind == SequenceTrack::Camera) {
      Camera* cam = go->getComponent<Camera>();
      if (!cam) {
        if (seq_->firstReport("no camera", std::to_string(i)))
          log::error("sequence '", seq_->source(), "': camera track ", i, " names '", go->name(),
                     "', which has no Camera");
        continue;
      }
      run.camera = Handle<Camera>(cam);
      run.startViewHeight = cam->viewHeight;
    }
    if (tr.kind == SequenceTrack::Text) {
      WorldText* text = go->getComponent<WorldText>();
      if (!text) {
        if (seq_->firstReport("no text", std::to_string(i)))
          log::error("sequence '", seq_->source(), "': text track ", i, " names '", go->name(),
                     "', which has no WorldText");
        continue;
      }
      run.text = Handle<WorldText>(text);
    }
    // Set only after the component checks above, so a camera or text track without its component
    // stays inactive.
    run.object = go->handle();
    // Taken in the same space the track later writes to, since it stands in for keys without a
    // position.
    run.startPosition = tr.local ? go->transform().localPosition() : go->transform().position();
  }
  t_ = 0.0;
  nextMarker_ = 0;
  playing_ = true;
  holding_ = false;
  finished_ = false;
  ++gen_;
  // Remembering this frame's time keeps an update later in the same frame from adding a delta.
  lastFrameTime_ = frameClock();
  // Keys and markers at time 0 take effect at once. All state is set before this call because a
  // marker may call play or stop.
  advance();
}

void SequencePlayer::update() {
  if (!playing_ || holding_ || !seq_) return;
  const double now = frameClock();
  if (now == lastFrameTime_) return;  // played during this frame: time starts with the next one
  lastFrameTime_ = now;
  t_ += frameDelta();
  advance();
}

// Start positions are kept from begin, so every pass begins from the same place. Resetting lastKey
// makes active and text keys apply again.
void SequencePlayer::startPass() {
  nextMarker_ = 0;
  for (auto& r : runs_) {
    r.lastKey = -1;
    r.landed = false;
  }
}

// Each pass is played to its end before wrapping. With a looping duration of 2 and t_ at 4.5, the
// tracks are applied at 2, at 2 again and then at 0.5, and the markers of both full passes fire.
void SequencePlayer::advance() {
  const double duration = seq_->duration();
  for (int pass = 0;; ++pass) {
    const unsigned gen = gen_;
    const double t = std::min(t_, duration);
    applyTracks(t);
    if (gen != gen_ || !isActiveAndEnabled()) return;
    if (!fireMarkers(t)) return;
    if (t_ < duration) return;
    if (seq_->wrap() != Sequence::Wrap::Loop) break;
    t_ -= duration;
    // At the limit the remaining whole passes are dropped without firing their markers: 7 s left
    // with a duration of 2 becomes 1 s.
    if (pass + 1 >= kMaxPassesPerFrame) t_ = std::fmod(t_, duration);
    startPass();
  }
  finish();
}

void SequencePlayer::applyTracks(double t) {
  for (size_t i = 0; i < runs_.size(); ++i) {
    TrackRun& run = runs_[i];
    GameObject* go = run.object.get();
    if (!go) continue;
    const SequenceTrack& tr = seq_->tracks()[i];
    const auto& keys = tr.keys;
    if (t < keys.front().time) continue;  // not this track's turn yet
    // Index of the first key later than t, at least 1 because of the test above. With keys at 0, 2
    // and 4 and t = 2 it is 2, so the segment from 2 to 4 begins.
    const size_t after = static_cast<size_t>(
        std::upper_bound(keys.begin(), keys.end(), t, [](double v, const SequenceKey& k) { return v < k.time; }) -
        keys.begin());

    if (tr.kind == SequenceTrack::Active || tr.kind == SequenceTrack::Text) {
      const int key = static_cast<int>(after) - 1;
      // Written only when the current key changes, so other code may alter the object between
      // keys. A step across several keys applies just the latest.
      if (key == run.lastKey) continue;
      run.lastKey = key;
      if (tr.kind == SequenceTrack::Active) go->setActive(keys[static_cast<size_t>(key)].active);
      else if (WorldText* text = run.text.get()) text->setText(keys[static_cast<size_t>(key)].text);
      continue;
    }

    // Move and camera: interpolate inside the keys, land exactly on the last one once.
    if (run.landed) continue;
    const SequenceKey* a = nullptr;
    const SequenceKey* b = nullptr;
    float u = 1.0f;
    if (after >= keys.size()) {
      a = b = &keys.back();
      // From here on the track leaves its object alone until the next pass.
      run.landed = true;
    } else {
      a = &keys[after - 1];
      b = &keys[after];
      // The divisor is above 0, because a's time is at most t and b's is later. Halfway from 0 to
      // 2 s with a "in" ease on b, u is 0.25.
      u = applyEase(b->ease, static_cast<float>((t - a->time) / (b->time - a->time)));
    }
    const Vec3 pa = keyPosition(*a, run.startPosition), pb = keyPosition(*b, run.startPosition);
    const Vec3 pos = pa + (pb - pa) * u;
    if (tr.kind == SequenceTrack::Move) {
      if (tr.local) go->transform().setLocalPosition(pos);
      else go->transform().setPosition(pos);
      continue;
    }
    Camera* cam = run.camera.get();
    if (!cam) continue;
    if (!run.took) {
      run.took = true;
      // The first camera track to reach its keys saves the target and rests the zooms, for
      // releaseCamera to restore.
      if (!takenCamera_) {
        takenCamera_ = Handle<Camera>(cam);
        cameraTarget_ = cam->target;
        cam->target.reset();
        for (CameraFollowZoom* z : world().findObjectsOfType<CameraFollowZoom>()) {
          // A zoom without a named camera counts as driving the one on its own object.
          const bool drives = z->camera ? z->camera.get() == cam : &z->gameObject() == &cam->gameObject();
          if (drives) {
            z->setEnabled(false);
            restedZooms_.emplace_back(z);
          }
        }
      }
    }
    go->transform().setPosition(pos);
    // Keys without a view height use the one from the start: from 5 to a key of 3, u = 0.5 gives
    // 4.
    const float ha = a->viewHeight.value_or(run.startViewHeight), hb = b->viewHeight.value_or(run.startViewHeight);
    cam->viewHeight = ha + (hb - ha) * u;
  }
}

// Returns false when an operation restarted, stopped or disabled the player; the caller must then
// leave the playback state alone.
bool SequencePlayer::fireMarkers(double t) {
  const unsigned gen = gen_;
  const auto& markers = seq_->markers();
  while (nextMarker_ < markers.size() && markers[nextMarker_].time <= t) {
    // Advanced before the call, so a marker does not fire twice if its operation leads back here.
    const size_t index = nextMarker_++;
    const SequenceMarker& m = markers[index];
    // Looked up when the marker fires, so objects created during the sequence can be found.
    GameObject* go = resolve(m.target, "marker", static_cast<int>(index));
    if (go && callOperationOnObject(*go, m.op, m.arg) == 0 && seq_->firstReport("marker op", std::to_string(index)))
      log::error("sequence '", seq_->source(), "': marker ", index, " calls '", m.op, "', which no component on '",
                 go->name(), "' has");
    if (gen != gen_ || !isActiveAndEnabled()) return false;
  }
  return true;
}

// The playing state is settled before onFinished is called, so that operation can start the player
// again unless the sequence holds. When holding, the camera stays taken until stop.
void SequencePlayer::finish() {
  finished_ = true;
  if (seq_->wrap() == Sequence::Wrap::Hold) {
    holding_ = true;
  } else {
    playing_ = false;
    releaseCamera();
  }
  if (onFinished.empty()) return;
  if (callOperationOnObject(gameObject(), onFinished) == 0 && seq_->firstReport("finished op", onFinished))
    log::error("sequence player on '", gameObject().name(), "': no component there has the finished operation '",
               onFinished, "'");
}

void SequencePlayer::releaseCamera() {
  // A target set by other code in the meantime is kept.
  if (Camera* cam = takenCamera_.get())
    if (!cam->target) cam->target = cameraTarget_;
  takenCamera_.reset();
  cameraTarget_.reset();
  for (auto& z : restedZooms_)  // not into objects on their way out (scene unload, teardown)
    if (CameraFollowZoom* zoom = z.get(); zoom && !zoom->gameObject().destroyPending()) zoom->setEnabled(true);
  restedZooms_.clear();
  for (auto& r : runs_) r.took = false;
}

}  // namespace qb
