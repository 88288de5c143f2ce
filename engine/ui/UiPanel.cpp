/*
 * Shows and hides a group of widgets through its object's active flag, and draws the backdrop.
 */
#include "engine/ui/UiPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace qb {

// Assigned here because the member belongs to UiWidget.
UiPanel::UiPanel() { blockTouches = true; }

void UiPanel::Show() { gameObject().setActive(true); }
void UiPanel::Hide() { gameObject().setActive(false); }
// Flips the object's own flag, so under an inactive parent shown() stays false whatever this sets.
void UiPanel::Toggle() { gameObject().setActive(!gameObject().activeSelf()); }
bool UiPanel::shown() const { return gameObject().activeInHierarchy(); }

void UiPanel::draw(UiBackend& backend) { drawPicture(backend, sprite, rect_, color, scale_); }

void UiPanel::registerClass(ComponentRegistry& r) {
  r.add<UiPanel>("UiPanel")
      .base<UiWidget>()
      .field("sprite", &UiPanel::sprite)
      .field("color", &UiPanel::color)
      .op("Show", &UiPanel::Show)
      .op("Hide", &UiPanel::Hide)
      .op("Toggle", &UiPanel::Toggle);
}

}  // namespace qb
