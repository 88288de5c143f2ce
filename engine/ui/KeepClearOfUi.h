#pragma once
// Keeps a sign's world text from showing under the screen's UI: while the text's place on the
// screen meets a shown widget (the health bar, the slots, the settings button, a stick), the
// text is not drawn; it comes back as soon as the camera moves it clear. Put it beside a
// WorldText.
#include "engine/core/Component.h"

namespace qb {

class ComponentRegistry;

class KeepClearOfUi : public Component {
 public:
  /// Screen pixels kept between the text and a widget.
  float margin = 4.0f;
  /// Whether the text is held back now.
  bool hidden() const { return hidden_; }

  void update() override;

  static void registerClass(ComponentRegistry& r);

 private:
  bool hidden_ = false;
  float alpha_ = -1.0f;  // the text's own opacity, taken on the first frame
};

}  // namespace qb
