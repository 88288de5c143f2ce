#pragma once
// Death pixels: small coloured squares that burst out of whatever is hit, dies or explodes, fly
// off under physics, fall, and remove themselves 3 to 7 seconds later. This class is both the
// component on every pixel and the owner of the three spawn operations the game calls.
//
// Burst convention of the callers: spawn one pixel per pass while the count so far is below a
// fresh random whole number from a to b, drawn anew at every test of the loop condition.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace qb {
class ComponentRegistry;
class Rigidbody;
class Template;
}  // namespace qb

namespace game {

class DeathEffect : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Template used when the scene has no item registry (or the registry names no pixel).
  static constexpr const char* kPixelTemplate = "templates/pixel.json";

  /// The pixel's dynamic body (set on the template).
  qb::Handle<qb::Rigidbody> rb;

  /// One pixel at `pos` (world units) in colour R, G, B (0 to 1, not clamped; alpha 1), pushed
  /// away from the player: horizontally 0 to 39, vertically 0 to 24 (force units). Returns the
  /// new pixel, or nullptr when no pixel template could be had.
  static DeathEffect* SpawnPixel(qb::Vec2 pos, float R, float G, float B);
  /// One pixel pushed in a square scatter: each axis a whole number from -radious to
  /// radious - 1 (a radious of 0 or less gives no push).
  static DeathEffect* SpawnPixelCircle(qb::Vec2 pos, float R, float G, float B, int radious);
  /// One pixel pushed 0 to 24 up and 0 to 39 sideways: to the left when `facing` is -1,
  /// to the right for any other value.
  static DeathEffect* SpawnPixelOP(qb::Vec2 pos, float R, float G, float B, int facing);

  /// Removes the pixel's object (delayed call).
  void killMe();

  /// Schedules killMe 3 to 7 seconds on.
  void start() override;

 private:
  /// Creates one pixel at `pos` plus the jitter, in the colour; nullptr when impossible.
  static DeathEffect* create(qb::Vec2 pos, float R, float G, float B);
  /// Applies the push once, as a force, and returns the pixel.
  static DeathEffect* push(DeathEffect* pixel, qb::Vec2 force);
};

/// The pixel template the spawns use: the scene registry's `pixel`, else kPixelTemplate.
/// nullptr (with one logged error) when neither is available.
const qb::Template* deathPixelTemplate();

}  // namespace game
