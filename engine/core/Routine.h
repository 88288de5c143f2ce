#pragma once
// Timed routines as C++20 coroutines. A routine runs its first step at once (inside the call
// that makes it) and then waits game time, one frame or one physics step between steps:
//
//   Routine DoDodge() {
//     while (dodging) { ...; co_await wait(0.02f); }
//   }
//   startRoutine(DoDodge());
//
// A routine belongs to the component that starts it and ends with its object, and when the
// object is deactivated (it does not resume on reactivation).
#if __has_include(<coroutine>)
#include <coroutine>
#define QB_CORO std
#else
// The browser toolchain's C++ library (libc++ 13) keeps coroutines under experimental.
#include <experimental/coroutine>
#define QB_CORO std::experimental
#endif
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/OpArg.h"

namespace qb {

/// Identifies a running routine; 0 is "none".
using RoutineId = std::uint64_t;

/// What a suspended routine waits for.
struct RoutineWait {
  enum Kind { None, Seconds, Frame, PhysicsStep } kind = None;
  float seconds = 0.0f;
  /// A wait of seconds may end again within the frame in which the last one ended (a wait
  /// shorter than a frame catches up); false: never twice in one frame.
  bool catchUp = true;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(QB_CORO::coroutine_handle<promise_type>::from_promise(*this)); }
    QB_CORO::suspend_never initial_suspend() noexcept { return {}; }
    QB_CORO::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = QB_CORO::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  /// Gives up ownership of the coroutine (the scheduler takes it).
  Handle release() { return std::exchange(h_, {}); }
  bool done() const { return !h_ || h_.done(); }

 private:
  Handle h_;
};

/// Awaitable: wait `seconds` of game time, counted from the time the last wait ended (or from
/// now): the routine resumes in the frame that reaches that time, and a wait shorter than a
/// frame resumes again within the same frame until it catches up. With `atLeastFrame` it counts
/// from now and never resumes twice in one frame.
struct WaitSeconds {
  float seconds;
  bool atLeastFrame = false;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {RoutineWait::Seconds, seconds, !atLeastFrame};
  }
  void await_resume() const noexcept {}
};
/// Awaitable: wait until the next frame.
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {RoutineWait::Frame, 0.0f}; }
  void await_resume() const noexcept {}
};
/// Awaitable: wait until after the next physics step (and its trigger reports).
struct WaitPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {RoutineWait::PhysicsStep, 0.0f}; }
  void await_resume() const noexcept {}
};

/// Wait `seconds` of game time (short waits catch up within a frame).
inline WaitSeconds wait(float seconds) { return WaitSeconds{seconds, false}; }
/// Wait `seconds` of game time, and at least until the next frame.
inline WaitSeconds waitAtLeastFrame(float seconds) { return WaitSeconds{seconds, true}; }
/// Wait one frame.
inline WaitFrame nextFrame() { return WaitFrame{}; }
/// Wait one physics step.
inline WaitPhysicsStep nextPhysicsStep() { return WaitPhysicsStep{}; }

}  // namespace qb
