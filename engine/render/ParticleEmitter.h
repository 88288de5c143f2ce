#pragma once
// A simple particle system: squares (or a sprite) emitted at a rate, each with a lifetime, a speed
// in a cone of directions, colour and size blended from start to end, and gravity. Particles live
// in world space by default, so moving the emitter leaves emitted particles in place. Random draws
// come from the world's cosmetic stream. Storage is fixed at `maxParticles` (no allocation while
// running).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawSlot.h"
#include "engine/render/SpriteRef.h"

namespace qb {

class ComponentRegistry;

class ParticleEmitter : public Component {
 public:
  ParticleEmitter();
  ~ParticleEmitter() override;

  /// Start emitting when created.
  bool playOnAwake = true;
  /// Particles per second while playing.
  float emissionRate = 10.0f;
  /// Lifetime range of a particle, seconds.
  float lifetimeMin = 1.0f;
  float lifetimeMax = 1.0f;
  /// Speed range, world units per second.
  float speedMin = 0.5f;
  float speedMax = 1.0f;
  /// Direction of emission, degrees (0 right, 90 up), and the cone's full width, degrees.
  float direction = 90.0f;
  float spread = 360.0f;
  /// Emission area around the emitter (width, height), world units; 0 emits from the point.
  Vec2 area{0.0f, 0.0f};
  /// Colour at birth and at death (alpha fades with it).
  Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
  /// Side of the square at birth and at death, world units.
  float startSize = 0.05f;
  float endSize = 0.05f;
  /// Downward acceleration, world units per second squared.
  float gravity = 0.0f;
  /// Most particles alive at once.
  int maxParticles = 200;
  /// Particles stay where they were emitted when the emitter moves (false: they move with it).
  bool worldSpace = true;
  /// Keep the emitter at the camera's position (plus `cameraOffset`) every frame.
  bool followCamera = false;
  Vec2 cameraOffset{0.0f, 0.0f};
  /// Optional picture instead of a plain square (tinted by the particle colour).
  SpriteRef sprite;
  std::string sortingLayer = "Default";
  int order = 0;

  /// Starts emitting.
  void play();
  /// Stops emitting; living particles finish their lives.
  void stop();
  /// Removes every living particle.
  void clear();
  bool isPlaying() const { return playing_; }
  /// Emits `count` particles at once (up to the free room).
  void emit(int count);
  /// Particles alive.
  int particleCount() const { return alive_; }
  /// Advances by `dt` seconds: emission, motion, ageing (called every frame).
  void simulate(float dt);

  struct Particle {
    Vec2 pos;  // world (or emitter-local when !worldSpace)
    Vec2 vel;
    float age, life;
  };
  /// Living particles are the first particleCount() entries.
  const std::vector<Particle>& particles() const { return particles_; }
  /// Colour and size of a particle at its age.
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;

  void awake() override;
  void update() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void registerClass(ComponentRegistry& r);

  DrawSlot drawSlot_;  // engine-internal

 private:
  void spawnOne();
  std::vector<Particle> particles_;
  int alive_ = 0;
  bool playing_ = false;
  float emitDebt_ = 0.0f;  // fractional particles owed by the rate
};

}  // namespace qb
