/*
 * Runs an animation state machine over a shared, read-only controller: the controller holds the
 * states, clips and transitions, while this code keeps one object's parameter values, current
 * state and clip time. Setters and getters go through param, which turns a name into an index into
 * values_. Each update advances the time, fires the events passed, takes at most one transition
 * and shows the frame. Event calls may re-enter the animator, so gen_ counts state entries and
 * fireEvents tells its caller to stop when the count changed.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/CallByName.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

namespace qb {

namespace {
// A clip looping this many times within one frame fires its events for the last passes only.
constexpr long long kMaxLoopsPerFrame = 16;

const char* typeWord(AnimParamType t) {
  switch (t) {
    case AnimParamType::Bool: return "a bool";
    case AnimParamType::Int: return "an int";
    case AnimParamType::Float: return "a float";
    case AnimParamType::Trigger: return "a trigger";
  }
  return "?";
}
}  // namespace

void Animator::registerClass(ComponentRegistry& registry) {
  registry.add<Animator>("Animator")
      .field("controller", &Animator::controllerField_)
      .field("speed", &Animator::speed)
      .op("setTrigger", &Animator::setTrigger)
      .op("resetTrigger", &Animator::resetTrigger);
}

// A controller already given through setController wins over the one from the data field.
void Animator::awake() {
  if (!ctl_ && controllerField_.controller) setController(controllerField_.controller);
}

// Rebuilds values_ in the controller's parameter order, because param returns an index used for
// both lists. With null the animator goes idle: state_ stays -1 and update returns at once.
void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
  ctl_ = std::move(controller);
  values_.clear();
  state_ = -1;
  if (!ctl_) return;
  for (const auto& p : ctl_->parameters()) values_.push_back(p.defaultValue);
  entryPending_ = true;  // other components may not be awake yet: entry events wait a frame
  state_ = ctl_->entryState();
  time_ = 0.0;
  // Stops a fireEvents in progress if one of its events replaced the controller, since its clip
  // reference belongs to the old one.
  ++gen_;
  shown_ = nullptr;
  showFrame();
}

// Gives the parameter's index, or -1 when the call is to be ignored. A missing controller is
// logged once per animator, the other two problems once per controller, whichever animator meets
// them first.
int Animator::param(const std::string& name, AnimParamType type, Access access) const {
  if (!ctl_) {
    if (!warnedNoController_) {
      warnedNoController_ = true;
      log::warn("animator on '", gameObject().name(), "' has no controller; parameter '", name, "' ignored");
    }
    return -1;
  }
  const int i = ctl_->parameterIndex(name);
  if (i < 0) {
    if (ctl_->firstReport("unknown parameter", name))
      log::warn("animator controller '", ctl_->source(), "': no parameter '", name, "' (used on '", gameObject().name(),
                "'); ignored");
    return -1;
  }
  const AnimParamType actual = ctl_->parameters()[static_cast<size_t>(i)].type;
  if (actual != type) {
    // The wanted type is part of the key, so reading a bool as an int and later as a float logs
    // one line for each.
    if (ctl_->firstReport(std::string("type ") + typeWord(type), name))
      log::warn("animator controller '", ctl_->source(), "': parameter '", name, "' is ", typeWord(actual), ", not ",
                typeWord(type), " (", access == Access::Write ? "set" : "read", " on '", gameObject().name(),
                "'); ignored");
    return -1;
  }
  return i;
}

void Animator::setBool(const std::string& name, bool value) {
  const int i = param(name, AnimParamType::Bool, Access::Write);
  if (i >= 0) values_[static_cast<size_t>(i)] = value ? 1.0 : 0.0;
}
bool Animator::getBool(const std::string& name) const {
  const int i = param(name, AnimParamType::Bool, Access::Read);
  return i >= 0 && values_[static_cast<size_t>(i)] != 0.0;
}
void Animator::setInteger(const std::string& name, int value) {
  const int i = param(name, AnimParamType::Int, Access::Write);
  if (i >= 0) values_[static_cast<size_t>(i)] = value;
}
int Animator::getInteger(const std::string& name) const {
  const int i = param(name, AnimParamType::Int, Access::Read);
  return i >= 0 ? static_cast<int>(values_[static_cast<size_t>(i)]) : 0;
}
// Widening a float to double is exact, and conditions keep their number as a float too, so
// setFloat(name, 0.1f) satisfies "== 0.1".
void Animator::setFloat(const std::string& name, float value) {
  const int i = param(name, AnimParamType::Float, Access::Write);
  if (i >= 0) values_[static_cast<size_t>(i)] = value;
}
float Animator::getFloat(const std::string& name) const {
  const int i = param(name, AnimParamType::Float, Access::Read);
  return i >= 0 ? static_cast<float>(values_[static_cast<size_t>(i)]) : 0.0f;
}
void Animator::setTrigger(const std::string& name) {
  const int i = param(name, AnimParamType::Trigger, Access::Write);
  if (i >= 0) values_[static_cast<size_t>(i)] = 1.0;
}
void Animator::resetTrigger(const std::string& name) {
  const int i = param(name, AnimParamType::Trigger, Access::Write);
  if (i >= 0) values_[static_cast<size_t>(i)] = 0.0;
}
bool Animator::getTrigger(const std::string& name) const {
  const int i = param(name, AnimParamType::Trigger, Access::Read);
  return i >= 0 && values_[static_cast<size_t>(i)] != 0.0;
}

const std::string& Animator::currentState() const {
  static const std::string none;
  return ctl_ && state_ >= 0 ? ctl_->states()[static_cast<size_t>(state_)].name : none;
}

// Not wrapped for looping clips: 3 s into a 2 s clip gives 1.5. The division relies on the parser
// refusing clips of length 0.
double Animator::normalizedTime() const {
  if (!ctl_ || state_ < 0) return 0.0;
  const int clip = ctl_->states()[static_cast<size_t>(state_)].clip;
  return clip >= 0 ? time_ / ctl_->clips()[static_cast<size_t>(clip)].length : time_;
}

void Animator::play(const std::string& state) {
  if (!ctl_) {
    log::warn("animator on '", gameObject().name(), "' has no controller; cannot play state '", state, "'");
    return;
  }
  const int i = ctl_->stateIndex(state);
  if (i < 0) {
    if (ctl_->firstReport("unknown state", state))
      log::warn("animator controller '", ctl_->source(), "': no state '", state, "' (played on '", gameObject().name(),
                "'); ignored");
    return;
  }
  enter(i);
  // Must follow enter, which clears the flag. The events at 0 then fire in the next update, not
  // inside this call.
  entryPending_ = true;
}

// Starts a state and shows its first frame, but leaves the events at 0 to the caller: update fires
// them right away, play defers them.
void Animator::enter(int state) {
  state_ = state;
  time_ = 0.0;
  entryPending_ = false;
  ++gen_;
  shown_ = nullptr;
  showFrame();
}

// Time runs on past the clip's end, so for a looping clip each pass is laid out on one time line:
// with length 2, an event at 0.5 falls at 0.5, 2.5, 4.5 and so on.
bool Animator::fireEvents(double from, double to) {
  const AnimState& st = ctl_->states()[static_cast<size_t>(state_)];
  if (st.clip < 0) return true;
  const AnimClip& clip = ctl_->clips()[static_cast<size_t>(st.clip)];
  if (clip.events.empty() || !(to > from)) return true;
  const unsigned gen = gen_;
  long long firstPass = 0, lastPass = 0;
  if (clip.loop) {
    firstPass = static_cast<long long>(std::floor(std::max(from, 0.0) / clip.length));
    lastPass = static_cast<long long>(std::floor(to / clip.length));
    // Bounds the work after a huge step: going from 0 to 100 s in a 0.5 s clip gives lastPass 200,
    // so only passes 185 to 200 are walked.
    firstPass = std::max(firstPass, lastPass - kMaxLoopsPerFrame + 1);
  }
  for (long long pass = firstPass; pass <= lastPass; ++pass) {
    for (const ClipEvent& e : clip.events) {
      const double at = e.time + static_cast<double>(pass) * clip.length;
      // Open at from and closed at to, so an event at 0.5 fires in the step 0.4 to 0.5 and not
      // again in 0.5 to 0.6.
      if (!(at > from) || at > to) continue;
      if (callOperationOnObject(gameObject(), e.op, e.arg) == 0 && ctl_->firstReport("event " + clip.name, e.op))
        log::warn("animator controller '", ctl_->source(), "': clip '", clip.name, "' calls '", e.op,
                  "', which no component on '", gameObject().name(), "' has");
      // The call may have changed state, disabled the animator or removed its controller; clip and
      // e must not be used after that.
      if (gen != gen_ || !isActiveAndEnabled() || !ctl_) return false;
    }
  }
  return true;
}

// All conditions must hold, together with the exit time if there is one. An exitTime of 0.9 on a 2
// s clip holds from 1.8 s onward, not just at that moment.
bool Animator::transitionHolds(const AnimTransition& t) const {
  if (t.exitTime && normalizedTime() < *t.exitTime) return false;
  for (const AnimCondition& c : t.conditions) {
    const double v = values_[static_cast<size_t>(c.param)];
    bool ok = false;
    switch (c.op) {
      case AnimCondition::IsTrue: ok = v != 0.0; break;
      case AnimCondition::IsFalse: ok = v == 0.0; break;
      case AnimCondition::Equal: ok = v == c.value; break;
      case AnimCondition::NotEqual: ok = v != c.value; break;
      case AnimCondition::Greater: ok = v > c.value; break;
      case AnimCondition::Less: ok = v < c.value; break;
      case AnimCondition::GreaterEqual: ok = v >= c.value; break;
      case AnimCondition::LessEqual: ok = v <= c.value; break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::update() {
  if (!ctl_ || state_ < 0) return;
  if (entryPending_) {
    // Cleared before the events run, so that an event calling play can set it again for the next
    // update.
    entryPending_ = false;
    if (!fireEvents(-1.0, 0.0)) return;
  }
  const AnimState& st = ctl_->states()[static_cast<size_t>(state_)];
  // Negative factors count as 0, so time never runs backwards. Speed 2, state speed 0.5 and a
  // speed parameter of 3 give a rate of 3: a 0.1 s frame advances the clip by 0.3 s.
  double rate = static_cast<double>(std::max(speed, 0.0f)) * st.speed;
  if (st.speedParam >= 0) rate *= std::max(values_[static_cast<size_t>(st.speedParam)], 0.0);
  const double from = time_;
  time_ += static_cast<double>(frameDelta()) * rate;
  // On false, st may no longer be the current state, so nothing below may run.
  if (!fireEvents(from, time_)) return;

  const AnimTransition* fired = nullptr;
  for (const AnimTransition& t : ctl_->anyState()) {
    // Without this, a condition that stays true would restart the state on every frame. Any-state
    // transitions are tried before the state's own, and the first that holds wins.
    if (t.to == state_ && !t.canTransitionToSelf) continue;
    if (transitionHolds(t)) {
      fired = &t;
      break;
    }
  }
  if (!fired)
    for (const AnimTransition& t : st.transitions)
      if (transitionHolds(t)) {
        fired = &t;
        break;
      }
  if (fired) {
    for (const AnimCondition& c : fired->conditions)
      if (ctl_->parameters()[static_cast<size_t>(c.param)].type == AnimParamType::Trigger)
        values_[static_cast<size_t>(c.param)] = 0.0;
    // The tested triggers are cleared before this, so a trigger set again by an event at 0 of the
    // new state survives.
    enter(fired->to);
    if (!fireEvents(-1.0, 0.0)) return;
  }
  showFrame();
}

SpriteRenderer* Animator::renderer() {
  if (SpriteRenderer* r = renderer_.get()) return r;
  SpriteRenderer* r = gameObject().getComponent<SpriteRenderer>();
  if (r) {
    renderer_ = Handle<SpriteRenderer>(r);
  } else if (!warnedNoRenderer_ && !entryPending_) {  // at creation the renderer may follow us
    warnedNoRenderer_ = true;
    log::warn("animator on '", gameObject().name(), "' finds no SpriteRenderer on its object; frames are not shown");
  }
  return r;
}

// Needs a controller and a valid state_. A state without a clip or frames leaves the sprite as it
// was.
void Animator::showFrame() {
  const AnimState& st = ctl_->states()[static_cast<size_t>(state_)];
  if (st.clip < 0) return;
  const AnimClip& clip = ctl_->clips()[static_cast<size_t>(st.clip)];
  if (clip.frames.empty()) return;
  const double t = clip.loop ? std::fmod(time_, clip.length) : time_;
  const SpriteRef* frame = &clip.frames[static_cast<size_t>(clip.frameAt(t))];
  // Compares addresses within the controller, so setSprite runs only when the frame changes.
  if (frame == shown_) return;
  if (SpriteRenderer* r = renderer()) {
    r->setSprite(*frame);
    // Recorded only once a renderer took the frame; one added later still receives it.
    shown_ = frame;
  }
}

}  // namespace qb
