/*
 * Runs a particle effect on a fixed pool whose first alive_ slots are the living particles. Each
 * update moves the emitter to the camera if asked, then ages and moves the particles and emits new
 * ones. Play and stop only switch the timed emission, so particles already out live on after a
 * stop. Enabling and disabling add the emitter to and remove it from the DrawList.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace qb {

namespace {
constexpr int kMaxCapacity = 100000;  // a typo guard: more than this is never a real effect
}

ParticleEmitter::ParticleEmitter() = default;
ParticleEmitter::~ParticleEmitter() { DrawList<ParticleEmitter>::remove(this); }

void ParticleEmitter::awake() {
  particles_.resize(static_cast<size_t>(std::clamp(maxParticles, 0, kMaxCapacity)));
  if (playOnAwake) play();
}

void ParticleEmitter::play() { playing_ = true; }
void ParticleEmitter::stop() { playing_ = false; }
void ParticleEmitter::clear() { alive_ = 0; }

// Also works while stopped. Once the pool is full the rest of the count is dropped, and shrinking
// the pool loses the particles in the highest slots.
void ParticleEmitter::emit(int count) {
  const auto cap = static_cast<size_t>(std::clamp(maxParticles, 0, kMaxCapacity));
  if (particles_.size() != cap) {  // capacity changed from code: resize once
    particles_.resize(cap);
    alive_ = std::min(alive_, static_cast<int>(cap));
  }
  for (int i = 0; i < count && alive_ < static_cast<int>(particles_.size()); ++i) spawnOne();
}

void ParticleEmitter::spawnOne() {
  Random& r = world().cosmeticRandom();
  const float life = r.range(lifetimeMin, lifetimeMax);
  // Degrees, with 0 along +x: direction 90 and spread 60 give angles between 60 and 120.
  const float angle = deg2rad(direction + r.range(-spread * 0.5f, spread * 0.5f));
  const float speed = r.range(speedMin, speedMax);
  const Vec2 offset(r.range(-area.x * 0.5f, area.x * 0.5f), r.range(-area.y * 0.5f, area.y * 0.5f));
  // Written so that NaN is refused too; alive_ has not been raised yet, so no slot is used up.
  if (!(life > 0.0f)) return;  // a zero lifetime shows nothing
  Particle& p = particles_[static_cast<size_t>(alive_++)];
  // Without worldSpace the position stays relative to the emitter; with it, the particle keeps the
  // place where it was born.
  Vec2 origin(0.0f);
  if (worldSpace) {
    const Vec3 wp = transform().position();
    origin = Vec2(wp.x, wp.y);
  }
  p.pos = origin + offset;
  p.vel = Vec2(std::cos(angle), std::sin(angle)) * speed;
  p.age = 0.0f;
  p.life = life;
}

void ParticleEmitter::simulate(float dt) {
  if (!(dt > 0.0f)) return;
  for (int i = 0; i < alive_;) {
    Particle& p = particles_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.life) {
      // The last living particle fills the gap, and i stays put so that the moved one is still
      // aged this step. Slot order therefore changes as particles die.
      p = particles_[static_cast<size_t>(--alive_)];
      continue;
    }
    p.vel.y -= gravity * dt;
    p.pos += p.vel * dt;
    ++i;
  }
  if (playing_ && emissionRate > 0.0f) {
    // The fraction is carried over: at rate 10 and dt 0.25 the debt is 2.5, so 2 are emitted and
    // 0.5 stays; the next step reaches 3. The debt is paid before emitting, so particles a full
    // pool refuses are not made up later.
    emitDebt_ += emissionRate * dt;
    const int n = static_cast<int>(std::floor(emitDebt_));
    emitDebt_ -= static_cast<float>(n);
    emit(n);
  }
}

Color ParticleEmitter::colorOf(const Particle& p) const {
  // A lifetime of 0 counts as fully aged, which avoids dividing by zero.
  const float t = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
  return startColor + (endColor - startColor) * t;
}

float ParticleEmitter::sizeOf(const Particle& p) const {
  const float t = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
  return startSize + (endSize - startSize) * t;
}

void ParticleEmitter::update() {
  // Moved before simulating, so that world-space particles are born at this frame's position; the
  // emitter keeps its own z.
  if (followCamera)
    if (Camera* cam = Camera::main(world())) {
      const Vec3 c = cam->transform().position();
      const Vec3 p = transform().position();
      transform().setPosition(Vec3(c.x + cameraOffset.x, c.y + cameraOffset.y, p.z));
    }
  simulate(world().time().deltaTime);
}

void ParticleEmitter::onEnable() { DrawList<ParticleEmitter>::add(this); }
void ParticleEmitter::onDisable() { DrawList<ParticleEmitter>::remove(this); }
void ParticleEmitter::onDestroy() { DrawList<ParticleEmitter>::remove(this); }

void ParticleEmitter::registerClass(ComponentRegistry& r) {
  r.add<ParticleEmitter>("ParticleEmitter")
      .field("playOnAwake", &ParticleEmitter::playOnAwake)
      .field("emissionRate", &ParticleEmitter::emissionRate, 0.0, static_cast<double>(kMaxCapacity))
      .field("lifetimeMin", &ParticleEmitter::lifetimeMin)
      .field("lifetimeMax", &ParticleEmitter::lifetimeMax)
      .field("speedMin", &ParticleEmitter::speedMin)
      .field("speedMax", &ParticleEmitter::speedMax)
      .field("direction", &ParticleEmitter::direction)
      .field("spread", &ParticleEmitter::spread)
      .field("area", &ParticleEmitter::area)
      .field("startColor", &ParticleEmitter::startColor)
      .field("endColor", &ParticleEmitter::endColor)
      .field("startSize", &ParticleEmitter::startSize)
      .field("endSize", &ParticleEmitter::endSize)
      .field("gravity", &ParticleEmitter::gravity)
      .field("maxParticles", &ParticleEmitter::maxParticles, 0, kMaxCapacity)
      .field("worldSpace", &ParticleEmitter::worldSpace)
      .field("followCamera", &ParticleEmitter::followCamera)
      .field("cameraOffset", &ParticleEmitter::cameraOffset)
      .field("sprite", &ParticleEmitter::sprite)
      .field("sortingLayer", &ParticleEmitter::sortingLayer)
      .field("order", &ParticleEmitter::order)
      .op("Play", &ParticleEmitter::play)
      .op("Stop", &ParticleEmitter::stop);
}

}  // namespace qb
