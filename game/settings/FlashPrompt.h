#pragma once
// The question the title asks once, on the first launch: reduce bright flashes? Its two
// buttons answer it (the answer is the "fewer flashes" setting, changeable later on the settings
// screen); leaving the title without answering counts as asked too, so it never comes back.
#include "engine/core/Component.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class FlashPrompt : public qb::Component {
 public:
  /// "Reduce": fewer flashes on, from now on.
  void Reduce();
  /// "Keep": flashes as they are.
  void Keep();

  void start() override;
  void onDestroy() override;

  static void registerClass(qb::ComponentRegistry& r);

 private:
  void answered();
  bool showing_ = false;
};

}  // namespace game
