#pragma once
// A sign of the training room's bestiary: walking up to it (the character's body entering its
// area) or tapping it calls up its enemy at its pen, so every kind can be tried with every
// weapon. One of its kind at a time: a new one comes only once the last is gone. The sign's
// board glows while its kind is out.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"

namespace qb {
class Collider;
class ComponentRegistry;
class GameObject;
class SpriteRenderer;
}  // namespace qb

namespace game {

class BestiarySign : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The enemy called up (scene data).
  qb::TemplateRef monster;
  /// Where it appears, from the sign's foot, world units: a pen to the sign's right, its height
  /// the kind's own (rooted kinds stand on the floor, walkers drop in, floaters hover).
  qb::Vec2 pen{1.6f, 0.5f};
  /// The board, whose frame 1 glows while the kind is out (empty: no glow).
  qb::Handle<qb::SpriteRenderer> board;

  /// Calls up the enemy unless the last one is still about; the new enemy, or nullptr.
  qb::GameObject* CallUp();
  /// CallUp as a control or an event calls it.
  void callUpOp() { CallUp(); }
  /// The enemy called up last, while it lives.
  qb::GameObject* current() const { return called_.get(); }

  void update() override;
  void onTriggerEnter(qb::Collider& other) override;
  void onTapped() override;

 private:
  qb::Handle<qb::GameObject> called_;
  bool shownOut_ = false;  // the board shows the glow
};

}  // namespace game
