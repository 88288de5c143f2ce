#pragma once
// Registers the audio module's component classes (AudioSource).
#include "engine/core/ComponentRegistry.h"

namespace qb {

/// Adds AudioSource to a registry.
void registerAudioComponents(ComponentRegistry& registry);

}  // namespace qb
