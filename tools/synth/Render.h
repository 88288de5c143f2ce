#pragma once
// Turns a parsed table into finished samples at kSampleRate, in [-1, 1].
//
// Levels: every sound is scaled to its table's `level` and passed through a soft limiter whose
// ceiling is -1 dBFS, so nothing clips. For effects the level is the loudest 50 ms window's RMS
// (short sounds and long ones then meet the ear alike); for loops it is the whole loop's RMS.
//
// Loops: a loop's last sample flows into its first. Notes and scattered events that ring past
// the end are folded back onto the start (the start then holds what a listener hears when the
// loop comes round); continuous ambient layers are rendered a little past the end and
// cross-faded into the start.
#include <vector>

#include "tools/synth/Sound.h"

namespace qb::synth {

/// Renders any table.
std::vector<float> render(const SoundDef& def);

/// Renders the raw mix of an effect, before levelling.
std::vector<float> renderEffectMix(const SoundDef& def);
/// Renders the raw mix of a music loop, before levelling; its size is the loop's length.
std::vector<float> renderMusicMix(const SoundDef& def);
/// Renders the raw mix of an ambient loop, before levelling; its size is the loop's length.
std::vector<float> renderAmbientMix(const SoundDef& def);

/// Samples in one pass of a music track's order list.
long songLength(const Song& song);

/// RMS of the loudest `window`-sample stretch (whole buffer if shorter), linear.
double maxWindowRms(const std::vector<float>& s, size_t window);

/// RMS over the whole buffer, linear.
double rms(const std::vector<float>& s);

}  // namespace qb::synth
