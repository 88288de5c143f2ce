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

/// Music is stored at half the synthesis rate (22050 Hz): small files that stream well, with
/// everything below 10 kHz kept.
constexpr int kMusicSampleRate = kSampleRate / 2;
/// The sample rate a sound of this kind is written at.
inline int storedSampleRate(Kind kind) { return kind == Kind::Music ? kMusicSampleRate : kSampleRate; }
/// Halves the sample rate behind a low-pass filter (cut-off near 10 kHz). A loop is filtered
/// round its seam, so it still comes round without a jump.
std::vector<float> halveRate(const std::vector<float>& s, bool loop);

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
