#pragma once
// Tells the player, once, when their progress cannot be written and why (a full disk, a data
// folder that cannot be written, a folder where the save belongs): two lines below the HUD's
// top row for a few seconds. Play goes on; the log has
// the details.
#include <string>

#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class SaveProblemNotice : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// How long the line stays, seconds.
  float showSeconds = 6.0f;
  /// Top edge of the first line, UI pixels from the top of the screen (below the HUD's top row,
  /// which ends about 23 UI pixels down).
  float top = 30.0f;
  /// Font pixels from one character to the next, and from one line to the next.
  static constexpr float kGlyphAdvance = 6.0f;
  static constexpr float kLineHeight = 11.0f;

  void update() override;
  void onGui() override;

  /// Whether the lines are up (tests read it).
  bool showing() const { return shownUntil_ > 0.0; }
  /// What the second line says: what went wrong ("the disk is full.").
  const std::string& reason() const { return reason_; }

 private:
  bool told_ = false;
  std::string reason_;
  double shownUntil_ = 0.0;
};

}  // namespace game
