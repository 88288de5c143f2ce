#pragma once
// The character's body sounds that follow from its motion rather than from one call: landings
// (soft or hard by the speed of the fall), footsteps by the surface underfoot while running,
// and a heartbeat while health is low. It only listens: it reads the body, the feet probe and
// the vitals each physics step, plays sounds, and changes nothing (no force, no random draw of
// the game's generators, no object).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class Rigidbody;
}  // namespace qb

namespace game {

class CharacterController2D;
class Player;
class PlayerInterac;

class PlayerSounds : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// What the feet stand on.
  enum class Surface { Stone, Wood, Grass };

  // ---- tuning (scene data) ----
  /// Falling speed at touch-down from which a landing is hard, units/s.
  float hardLandingSpeed = 8.0f;
  /// Shortest time off the ground that makes a landing, seconds.
  float minAirTime = 0.12f;
  /// Distance run between two footsteps, world units.
  float strideLength = 0.5f;
  /// Slowest horizontal speed that makes footsteps, units/s.
  float minStepSpeed = 0.8f;
  /// Footstep pitches spread evenly over 1 +- this, so no two steps in a row sound alike.
  float stepPitchSpread = 0.08f;
  /// Share of the maximum health at and below which the heart beats (0 to 1).
  float lowHealthShare = 0.25f;
  /// Seconds between two heartbeats.
  float heartbeatInterval = 0.85f;
  /// Tile picture names holding one of these words are wood, or grass; any other is stone.
  std::vector<std::string> woodTiles{"wood", "plank"};
  std::vector<std::string> grassTiles{"grass", "moss", "hub"};
  /// The surface where no tile is found underfoot: "stone", "wood" or "grass".
  std::string defaultSurface = "stone";

  /// The surface a tile picture name stands for, by the word lists above.
  Surface surfaceOfTile(const std::string& spriteName) const;
  /// The surface under the feet now (the tile just below the feet probe).
  Surface surfaceUnderfoot() const;
  /// The footstep sound of a surface.
  static int stepSound(Surface s);

  void start() override;
  void fixedUpdate() override;

 private:
  void landings(bool grounded, float vy);
  void footsteps(bool grounded, float vx, float vy);
  void heartbeat();

  qb::Handle<qb::Rigidbody> body_;
  qb::Handle<CharacterController2D> feet_;
  qb::Handle<Player> player_;
  qb::Handle<PlayerInterac> vitals_;
  bool wasGrounded_ = true;
  float airTime_ = 0.0f;      // seconds off the ground
  float fastestFall_ = 0.0f;  // highest falling speed since leaving the ground, units/s
  float stride_ = 0.0f;       // distance run since the last footstep, world units
  std::uint32_t stepCount_ = 0;
  float beatLeft_ = 0.0f;  // seconds to the next heartbeat
  bool beating_ = false;
};

}  // namespace game
