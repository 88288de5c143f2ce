/*
 * Enters the UI component classes in the registry by calling the registerClass of each one in
 * turn. The classes describe their own fields; this code decides only which are included and in
 * what order.
 */
#include "engine/ui/RegisterUi.h"

#include "engine/ui/HouseAdCard.h"
#include "engine/ui/InputPrompt.h"
#include "engine/ui/KeepClearOfUi.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiToggle.h"
#include "engine/ui/UiWidget.h"

namespace qb {

// A new UI component needs a line here, and one that names UiWidget as its base belongs after the
// UiWidget call.
void registerUiComponents(ComponentRegistry& registry) {
  UiCanvas::registerClass(registry);
  UiWidget::registerClass(registry);  // first: the widgets inherit its layout fields
  UiImage::registerClass(registry);
  UiText::registerClass(registry);
  UiPanel::registerClass(registry);
  UiButton::registerClass(registry);
  UiSlider::registerClass(registry);
  UiToggle::registerClass(registry);
  OnScreenJoystick::registerClass(registry);
  OnScreenButton::registerClass(registry);
  HouseAdCard::registerClass(registry);
  InputPrompt::registerClass(registry);
  KeepClearOfUi::registerClass(registry);
}

}  // namespace qb
