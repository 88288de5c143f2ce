#include "game/player/PlayerSounds.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TileLayer.h"
#include "game/player/CharacterController2D.h"
#include "game/player/Player.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SoundIds.h"

namespace game {

namespace {
// How far below the feet probe the floor's tile is read, world units (a quarter of a tile).
constexpr float kTileProbeDepth = 0.1f;
// Radius of the search for the floor's collider around the feet, world units.
constexpr float kFloorProbeRadius = 0.06f;
// Pitches of successive footsteps walk this cycle of offsets (times the spread): varied, never
// drawn from the game's generators.
constexpr float kStepPitchCycle[] = {0.0f, 0.7f, -0.5f, 1.0f, -0.9f, 0.3f, -0.2f};

bool holdsAny(const std::string& name, const std::vector<std::string>& words) {
  for (const std::string& w : words)
    if (!w.empty() && name.find(w) != std::string::npos) return true;
  return false;
}

// The picture of the cell of `layer` that holds the world point `p`, or nullptr.
const qb::SpriteRef* cellAt(const qb::TileLayer& layer, const qb::Vec3& p) {
  if (layer.tileSize <= 0.0f) return nullptr;
  const qb::Vec3 corner = layer.transform().position();
  const int col = static_cast<int>(std::floor((p.x - corner.x) / layer.tileSize));
  const int row = static_cast<int>(std::floor((corner.y - p.y) / layer.tileSize));
  if (col < 0 || row < 0 || col >= layer.width || row >= layer.height) return nullptr;
  const qb::SpriteRef& ref = layer.tile(col, row);
  return ref.name().empty() ? nullptr : &ref;
}
}  // namespace

void PlayerSounds::start() {
  body_ = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  feet_ = qb::Handle<CharacterController2D>(gameObject().getComponent<CharacterController2D>());
  player_ = qb::Handle<Player>(gameObject().getComponent<Player>());
  vitals_ = qb::Handle<PlayerInterac>(gameObject().getComponent<PlayerInterac>());
}

PlayerSounds::Surface PlayerSounds::surfaceOfTile(const std::string& spriteName) const {
  if (holdsAny(spriteName, woodTiles)) return Surface::Wood;
  if (holdsAny(spriteName, grassTiles)) return Surface::Grass;
  return Surface::Stone;
}

PlayerSounds::Surface PlayerSounds::surfaceUnderfoot() const {
  const Surface fallback = defaultSurface == "wood"    ? Surface::Wood
                           : defaultSurface == "grass" ? Surface::Grass
                                                       : Surface::Stone;
  const CharacterController2D* feet = feet_.get();
  const qb::GameObject* probe = feet ? feet->groundpos.get() : nullptr;
  auto* physics = world().subsystem<qb::PhysicsWorld>();
  if (!probe || !physics) return fallback;
  const qb::Vec3 at = probe->transform().position() - qb::Vec3(0.0f, kTileProbeDepth, 0.0f);
  // The floor's collider belongs to a map whose tile layers are its siblings: the first layer
  // with a picture in the cell below the feet names the surface (back walls do not count).
  for (qb::Collider* c :
       physics->overlapCircle(qb::Vec2(at.x, at.y + kTileProbeDepth), kFloorProbeRadius, feet->m_WhatIsGround)) {
    if (&c->gameObject() == &gameObject() || c->gameObject().compareTag("Item")) continue;
    const qb::Transform* map = c->transform().parent();
    if (!map) continue;
    for (const qb::Transform* child : map->children()) {
      const qb::TileLayer* layer = child->gameObject().getComponent<qb::TileLayer>();
      if (!layer) continue;
      const qb::SpriteRef* cell = cellAt(*layer, at);
      if (cell && cell->name().find("_bg") == std::string::npos) return surfaceOfTile(cell->name());
    }
  }
  return fallback;
}

int PlayerSounds::stepSound(Surface s) {
  switch (s) {
    case Surface::Wood: return sound::StepWood;
    case Surface::Grass: return sound::StepGrass;
    case Surface::Stone: break;
  }
  return sound::StepStone;
}

void PlayerSounds::fixedUpdate() {
  const CharacterController2D* feet = feet_.get();
  const qb::Rigidbody* body = body_.get();
  if (!feet || !body) return;
  const qb::Vec2 v = body->velocity();
  const bool grounded = feet->m_Grounded;
  landings(grounded, v.y);
  footsteps(grounded, v.x, v.y);
  heartbeat();
}

void PlayerSounds::landings(bool grounded, float vy) {
  if (!grounded) {
    airTime_ += qb::Time::kFixedStep;
    if (-vy > fastestFall_) fastestFall_ = -vy;
  } else if (!wasGrounded_) {
    // A jump's take-off also leaves the probe's ground for a step or two: only a real time in
    // the air, ending while falling, is a landing.
    if (airTime_ >= minAirTime && fastestFall_ > 0.0f)
      AudioManager::play(fastestFall_ >= hardLandingSpeed ? sound::LandHard : sound::LandSoft);
    airTime_ = 0.0f;
    fastestFall_ = 0.0f;
    stride_ = 0.0f;  // the landing is the step
  }
  wasGrounded_ = grounded;
}

void PlayerSounds::footsteps(bool grounded, float vx, float vy) {
  const bool rolling = player_ && player_->isDodging();
  const float speed = std::fabs(vx);
  if (!grounded || vy != 0.0f || rolling || speed < minStepSpeed) {
    // Standing still: the next run starts with a step soon after its first stride begins.
    if (grounded && !rolling) stride_ = 0.6f * strideLength;
    return;
  }
  stride_ += speed * qb::Time::kFixedStep;
  if (stride_ < strideLength) return;
  stride_ -= strideLength;
  const float offset = kStepPitchCycle[stepCount_++ % std::size(kStepPitchCycle)];
  AudioManager::playAtPitch(stepSound(surfaceUnderfoot()), 1.0f + offset * stepPitchSpread);
}

void PlayerSounds::heartbeat() {
  const PlayerInterac* v = vitals_.get();
  const bool low = v && v->heath > 0.0f && v->heath <= lowHealthShare * v->maxHeath;
  if (!low) {
    beating_ = false;
    return;
  }
  if (!beating_) {
    beating_ = true;
    beatLeft_ = 0.0f;  // the first beat comes at once: the player hears the danger now
  }
  beatLeft_ -= qb::Time::kFixedStep;
  if (beatLeft_ > 0.0f) return;
  beatLeft_ += heartbeatInterval;
  AudioManager::play(sound::Heartbeat);
}

void PlayerSounds::registerClass(qb::ComponentRegistry& r) {
  r.add<PlayerSounds>("PlayerSounds")
      .field("hardLandingSpeed", &PlayerSounds::hardLandingSpeed)
      .field("minAirTime", &PlayerSounds::minAirTime)
      .field("strideLength", &PlayerSounds::strideLength)
      .field("minStepSpeed", &PlayerSounds::minStepSpeed)
      .field("stepPitchSpread", &PlayerSounds::stepPitchSpread)
      .field("lowHealthShare", &PlayerSounds::lowHealthShare)
      .field("heartbeatInterval", &PlayerSounds::heartbeatInterval)
      .field("woodTiles", &PlayerSounds::woodTiles)
      .field("grassTiles", &PlayerSounds::grassTiles)
      .field("defaultSurface", &PlayerSounds::defaultSurface);
}

}  // namespace game
