#pragma once
// Shows the stage number on its own text label: "Stage - " and the stored "stage".
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
class UiText;
}  // namespace qb

namespace game {

class startTextStage : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The label on this object.
  qb::UiText* text = nullptr;

  void start() override;
};

}  // namespace game
