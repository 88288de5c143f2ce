#pragma once
// An engine module that takes part in the frame (physics, rendering, input, audio, ...).
// The core calls these hooks in the frame order documented on World::tick.

namespace qb {

class World;

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  /// Start of the frame, before anything else (input is read here).
  virtual void beginFrame() {}
  /// The physics world step of `dt` seconds, after every component's physics-step call.
  virtual void physicsStep(float /*dt*/) {}
  /// After the world step: trigger reports are dispatched here.
  virtual void afterPhysicsStep() {}
  /// After the every-frame calls, routines and delayed calls (the camera follows here).
  virtual void lateUpdate() {}
  /// Draws the frame; `alpha` in [0, 1) is how far the clock is between two physics steps.
  virtual void render(float /*alpha*/) {}
  /// After the components' immediate-mode GUI calls (the UI canvas is drawn here).
  virtual void gui() {}
  /// End of the frame, after removals and a scene load.
  virtual void endFrame() {}
  /// Before the objects of the current scene are removed for a scene load.
  virtual void sceneUnloading() {}
  /// After the old scene's objects are gone, before any object of scene `buildIndex` is made
  /// (a seed set here is the one the new scene's creation draws from).
  virtual void sceneStarting(int /*buildIndex*/) {}
  /// After a new scene's objects were created and started.
  virtual void sceneLoaded(int /*buildIndex*/) {}
};

}  // namespace qb
