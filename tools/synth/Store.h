#pragma once
// A table rendered the way the game stores it: at its kind's stored rate, loops checked for a
// seam. The build's asset step and the page's first-start renderer both go through here, so a
// sound sounds the same however it reached the player.
#include <string>
#include <vector>

#include "tools/synth/Sound.h"

namespace qb::synth {

/// Samples of a stored sound and their rate (Hz).
struct StoredSound {
  std::vector<float> samples;
  int sampleRate = 0;
};

/// Renders `def` for storing. Throws SynthError naming the table when a loop clicks where it
/// comes round (a broken asset).
StoredSound renderStored(const SoundDef& def);

/// Renders the table at `tablePath` and writes it to `wavPath` (whole or not at all). Throws
/// SynthError or std::runtime_error naming the file.
void renderFile(const std::string& tablePath, const std::string& wavPath);

}  // namespace qb::synth
