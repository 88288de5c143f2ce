#pragma once
// A particle emitter that keeps up with the camera in jumps: whenever the camera is more than
// camRange away along x (then, separately, along y) the emitter moves to the camera, so
// particles already emitted keep their places.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class ParticleEmitter;
}  // namespace qb

namespace game {

class SpawnParticle : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Its own particle system, taken before the first frame.
  qb::Handle<qb::ParticleEmitter> system;
  /// The camera's object (scene data).
  qb::Handle<qb::GameObject> cam;
  /// How far the camera may get from the emitter along one axis before it jumps, world units.
  float camRange = 2.0f;

  void start() override;
  void fixedUpdate() override;
};

}  // namespace game
