#pragma once
// One voice rendered into a buffer: oscillator -> saturation -> filters -> envelope and level.
#include <cstdint>
#include <vector>

#include "tools/synth/Sound.h"

namespace qb::synth {

/// One sounding of a voice.
struct VoiceRun {
  long start = 0;           ///< first sample in the output buffer (may be negative: pre-roll)
  double gate = 0.0;        ///< seconds after the start at which the release begins
  double freq = 440.0;      ///< base pitch, Hz
  double gain = 1.0;        ///< extra linear level (note velocity, event spread)
  bool continuous = false;  ///< no envelope: full level for the whole buffer (ambient beds)
  std::uint64_t seed = 1;   ///< noise and random-modulator stream
};

/// Seconds from a voice's start until its envelope reaches silence, for a given gate.
double voiceLength(const VoiceParams& p, double gate);

/// Gate of an effect voice: through attack, decay and hold, seconds.
double effectGate(const VoiceParams& p);

/// Renders the voice and adds it into `out`; samples outside the buffer are skipped.
void renderVoice(const VoiceParams& p, const VoiceRun& run, std::vector<float>& out);

/// Applies a feedback echo in place over the whole buffer.
void applyEcho(const EchoParams& e, std::vector<float>& buf);

/// Seconds the echo keeps sounding after its input stops (until it falls 60 dB).
double echoTail(const EchoParams& e);

}  // namespace qb::synth
