#pragma once
// The card of the built-in house video: it shows the seconds left of the countdown, then the
// close button (and, on a skippable placement, a skip button a little earlier). The house ad
// backend creates it over everything when a video is shown and removes it when the video ends.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {

class ComponentRegistry;
class HouseAds;
class UiText;

class HouseAdCard : public Component {
 public:
  /// The countdown label (whole seconds left, rounded up).
  Handle<UiText> countdown;
  /// The close button, shown once the countdown has run out.
  Handle<GameObject> closeButton;
  /// The skip button, shown while the video on screen may be skipped.
  Handle<GameObject> skipButton;

  /// The close button's operation: ends the video as played through.
  void Close();
  /// The skip button's operation: ends a skippable video as skipped.
  void Skip();

  void update() override;

  static void registerClass(ComponentRegistry& r);

 private:
  HouseAds* service() const;
};

}  // namespace qb
