#pragma once
// A floating damage number: it pops out a little above the point of a hit, is pushed up and
// away from the player, floats up as the push dies away (its body's gravity is the template's),
// fades over the second half of its life and removes itself 1 to 3 seconds after it appeared.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace qb {
class ComponentRegistry;
class Rigidbody;
class WorldText;
}  // namespace qb

namespace game {

class NumDame : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Template used when the scene has no item registry (or the registry names no number).
  static constexpr const char* kTemplate = "templates/damage_number.json";

  /// The number's physics body (set on the template).
  qb::Handle<qb::Rigidbody> rb;
  /// The world text of the most recently created number.
  static inline qb::Handle<qb::WorldText> myText;

  /// A number showing `i` near `pos` (world units): placed up to 0.5 to either side and 0.5
  /// above, pushed once by a force of -30..29 sideways plus 100..199 away from the player, and
  /// 0..199 up. Returns the new number, or nullptr when no template could be had.
  static NumDame* SetNum(qb::Vec2 pos, float i);

  /// Removes the number's object (delayed call).
  void Killme();

  /// Schedules Killme 1 to 3 seconds on.
  void start() override;
  /// Fades the number out over the second half of its life.
  void update() override;

  /// Seconds this number lives, and has lived.
  float life() const { return life_; }
  float age() const { return age_; }

 private:
  float life_ = 0.0f, age_ = 0.0f, baseAlpha_ = 1.0f;
};

/// A damage amount as the numbers show it: general notation with at most seven significant
/// digits, no decimal point for whole amounts ("12", "12.5", "0").
std::string formatDamage(float amount);

}  // namespace game
