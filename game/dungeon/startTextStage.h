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
  /// The label on this object.
  qb::UiText* text = nullptr;

  void start() override;
};

void registerstartTextStageClass(qb::ComponentRegistry& registry);

}  // namespace game
