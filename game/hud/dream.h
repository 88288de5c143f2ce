#pragma once
// A dream, the game's currency: bursts out of a defeated enemy or an opened chest with a spin
// and a push away from the character, tumbles under physics and is collected once by touching
// it, adding one to the run's balance in the save record and to the HUD's dream counter.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class Collider;
class ComponentRegistry;
class Rigidbody;
}  // namespace qb

namespace game {

class dream : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The launch push, force units, one physics step: x is drawn from -40 to 39, y from 30 to 99,
  /// and 30 to 99 more is added to x away from the character.
  static constexpr int kPushXLo = -40, kPushXHi = 39, kPushYLo = 30, kPushYHi = 99;
  static constexpr int kAwayLo = 30, kAwayHi = 99;

  /// Collected already (a second collider of the character in the same step counts nothing).
  bool collected() const { return locker_; }

  void start() override;
  void onTriggerEnter(qb::Collider& other) override;

 private:
  qb::Handle<qb::Rigidbody> rb_;
  bool locker_ = false;
};

}  // namespace game
