/*
 * Hooks the audio module's component class into the caller's registry.
 */
#include "engine/audio/RegisterAudio.h"

#include "engine/audio/AudioSource.h"

namespace qb {

void registerAudioComponents(ComponentRegistry& registry) { AudioSource::registerClass(registry); }

}  // namespace qb
