#pragma once
// The first-visit path's pop-up: it rises while the character stands at or past a point, and a
// tap on it (showing or not) clicks and leads on into the guide course.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class Animator;
class ComponentRegistry;
class GameObject;
}  // namespace qb

namespace game {

class PopUpWhemPlayerCome : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The guide course's build index.
  static constexpr int kGuideScene = 3;

  /// The point the character must reach.
  qb::Handle<qb::GameObject> PoCome;
  /// The character (set in the scene).
  qb::Handle<qb::GameObject> player;
  /// The pop-up's animation controller ("popUp", bool).
  qb::Handle<qb::Animator> animator;

  void update() override;
  void onTapped() override;
};

}  // namespace game
