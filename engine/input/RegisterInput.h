#pragma once
// Component classes of the input module.
#include "engine/core/ComponentRegistry.h"

namespace qb {

/// Registers the input module's component classes. Input has none of its own: its readers are
/// code (InputSystem, input::held) and the on-screen controls are UI widgets (registerUiComponents).
/// Kept so that the app registers every module the same way.
void registerInputComponents(ComponentRegistry& registry);

}  // namespace qb
