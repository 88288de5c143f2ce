#pragma once
// A health bar widget over a slider.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class UiSlider;
}  // namespace qb

namespace game {

class HeathBar : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The bar (scene data).
  qb::Handle<qb::UiSlider> slider;

  /// A full bar of `health` points: the maximum and the value both become `health`.
  void setMaxHealth(int health);
  /// The bar shows `health` points.
  void setHeath(int health);
};

}  // namespace game
