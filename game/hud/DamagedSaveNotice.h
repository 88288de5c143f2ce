#pragma once
// Tells the player that their save could not be read and what became of it ("Your save could
// not be read; it was set aside and the backup restored." or "...; you start afresh; the
// damaged file is kept as ..."): a panel over the title and the hub, up until its OK button (or
// the pick-up key) is pressed. The notice outlives the launch that found the damage, so a
// player who quits first is still told at the next start.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class UiText;
}  // namespace qb

namespace game {

class DamagedSaveNotice : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// What is shown and hidden: the dimmed backdrop with the panel (scene data).
  qb::Handle<qb::GameObject> panel;
  /// The message line (scene data).
  qb::Handle<qb::UiText> text;
  /// Characters per line before the message wraps to the next.
  int lineLength = 46;

  void start() override;
  void update() override;

  /// The OK button: the player has read it; it is not shown again.
  void Acknowledge();
  /// Whether the panel is up (tests read it).
  bool showing() const;

  /// `text` broken into lines of at most `width` characters at spaces.
  static std::string wrap(const std::string& text, int width);

 private:
  void refresh();
  std::string shownText_;
};

}  // namespace game
