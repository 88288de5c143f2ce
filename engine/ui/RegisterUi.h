#pragma once
// Component classes of the UI module.
#include "engine/core/ComponentRegistry.h"

namespace qb {

/// Registers UiCanvas, UiWidget, UiImage, UiText, UiPanel, UiButton, UiSlider, UiToggle,
/// OnScreenJoystick and OnScreenButton with their data fields.
void registerUiComponents(ComponentRegistry& registry);

}  // namespace qb
