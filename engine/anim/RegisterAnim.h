#pragma once
// Registers the animation module's component classes (Animator, SequencePlayer).
#include "engine/core/ComponentRegistry.h"

namespace qb {

/// Adds Animator and SequencePlayer to a registry.
void registerAnimComponents(ComponentRegistry& registry);

}  // namespace qb
