/*
 * Adds one sounding of a voice into a shared buffer, sample by sample: oscillator, saturation,
 * high-pass, low-pass, band-pass, then level. Time counts from the voice's own start, not the
 * buffer's, and noise and random modulation depend on the run's seed, so a run sounds alike
 * wherever it is placed. The echo is a separate pass over a whole buffer, and the length helpers
 * tell how much time a voice and its echo need.
 */
#include "tools/synth/Voice.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/Dsp.h"

namespace qb::synth {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Band-limited step correction: rounds off the corner of a jump so high notes do not alias.
inline double polyBlep(double t, double dt) {
  // Here t is the phase in cycles and dt the phase step per sample, so only samples within one
  // step of the jump change. At phase 0 the result is -1, which pulls a square's +1 down to 0, the
  // middle of its rise; half a step later it is -0.25.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Smooth random motion in [0, 1]: new targets `rate` times a second, eased between.
class Wander {
 public:
  Wander(std::uint64_t seed, double rate) : rng_(seed), step_(rate / kSampleRate) {
    a_ = rng_.unit();
    b_ = rng_.unit();
  }
  double next() {
    pos_ += step_;
    while (pos_ >= 1.0) {
      pos_ -= 1.0;
      a_ = b_;
      b_ = rng_.unit();
    }
    // Smoothstep is flat at both ends, so the motion has no corner where one target hands over to
    // the next. A pos_ of 0.25 gives 0.0625 * 2.5 = 0.156.
    double s = pos_ * pos_ * (3.0 - 2.0 * pos_);
    return a_ + (b_ - a_) * s;
  }

 private:
  Rng rng_;
  double step_;
  double a_ = 0, b_ = 0, pos_ = 0;
};

// Level of the envelope at time t (seconds) for a release starting at `gate`.
inline double envelopeBeforeRelease(const VoiceParams& p, double t) {
  // A zero attack never reaches the division, since t starts at 0 and the test fails; a zero decay
  // falls through to the sustain level in the same way.
  if (t < p.attack) return t / p.attack;
  double td = t - p.attack;
  if (td < p.decay) {
    // The fall is squared, quick at first and flat on arrival: with sustain 0.5, halfway through
    // the decay the level is 0.5 + 0.5 * 0.25 = 0.625.
    double x = 1.0 - td / p.decay;
    return p.sustain + (1.0 - p.sustain) * x * x;
  }
  return p.sustain;
}

// The release fades from gateLevel, the level reached at the gate, so a note let go in mid-attack
// falls from where it stood instead of jumping to the sustain level.
inline double envelope(const VoiceParams& p, double t, double gate, double gateLevel) {
  if (t < gate) return envelopeBeforeRelease(p, t);
  if (p.release <= 0.0) return 0.0;
  double x = 1.0 - (t - gate) / p.release;
  return x <= 0.0 ? 0.0 : gateLevel * x * x;
}

}  // namespace

double effectGate(const VoiceParams& p) { return p.attack + p.decay + p.hold; }

double voiceLength(const VoiceParams& p, double gate) {
  // A voice that decays to a zero sustain is silent from then on, however long its gate.
  if (p.sustain <= 0.0f && gate >= p.attack + p.decay) return p.attack + p.decay;
  return gate + p.release;
}

void renderVoice(const VoiceParams& p, const VoiceRun& run, std::vector<float>& out) {
  const double fs = kSampleRate;
  const long bufN = static_cast<long>(out.size());
  // A continuous run lasts to the end of the buffer, with any pre-roll added: a start of -1000
  // makes it 1000 samples longer than the buffer.
  const long total = run.continuous ? bufN - run.start : static_cast<long>(std::ceil(voiceLength(p, run.gate) * fs));
  if (total <= 0 || run.start >= bufN) return;

  Rng noise(run.seed);
  Wander wander(subSeed(run.seed, 77), p.wanderRate);
  const bool useWander = p.ampWander > 0 || p.cutoffWander > 0 || p.pitchWander > 0;
  const bool useLfo = p.ampLfo > 0 || p.cutoffLfo > 0 || p.pitchLfo > 0;
  const bool pitchMoves =
      p.slide != 0 || p.slideAccel != 0 || !p.arp.empty() || p.vibrato > 0 || p.pitchLfo > 0 || p.pitchWander > 0;
  const bool cutoffMoves =
      p.lowpassSweep != 0 || p.highpassSweep != 0 || p.bandpassSweep != 0 || p.cutoffLfo > 0 || p.cutoffWander > 0;
  const double gateLevel = envelopeBeforeRelease(p, run.gate);
  // Scales the tanh curve so that a full-level input still comes out at 1, whatever the drive.
  const double driveNorm = p.drive > 0 ? 1.0 / std::tanh(1.0 + p.drive) : 1.0;
  const double maxFreq = p.wave == Wave::Noise ? 20000.0 : fs * 0.45;

  Svf lp, hp, bp;
  // Resonance lowers the damping, from 1.434 at 0 to about 0.091 at 0.95; the added 0.02 keeps it
  // above zero.
  const double lpDamp = 1.41421356 * (1.0 - p.resonance) + 0.02;
  const double bpDamp = 1.0 / p.q;
  auto setFilters = [&](double t, double mod) {
    if (p.lowpass > 0) lp.set(p.lowpass * std::exp2(p.lowpassSweep * t) * mod, lpDamp, fs);
    if (p.highpass > 0) hp.set(p.highpass * std::exp2(p.highpassSweep * t) * mod, 1.41421356, fs);
    if (p.bandpass > 0) bp.set(p.bandpass * std::exp2(p.bandpassSweep * t) * mod, bpDamp, fs);
  };
  // Sets the filters once up front, because the loop does not touch them again unless a cutoff
  // moves.
  setFilters(0.0, 1.0);

  // Triangle and saw start mid-slope at zero, so a voice does not open on a jump.
  double phase = p.wave == Wave::Triangle ? 0.25 : (p.wave == Wave::Saw ? 0.5 : 0.0);
  double noiseAcc = 1.0;  // draws a fresh value on the first sample
  double noiseVal = 0.0;
  double stepFreq = std::min(run.freq, maxFreq) / fs;
  const double vibStep = p.vibratoRate / fs;
  const double lfoStep = p.lfoRate / fs;

  for (long n = 0; n < total; ++n) {
    const long idx = run.start + n;
    if (idx >= bufN) break;
    const double t = n / fs;
    const double w = useWander ? wander.next() : 0.0;
    const double lfo = useLfo ? std::sin(kTwoPi * lfoStep * n) : 0.0;

    if (pitchMoves) {
      // The slide is integrated over time: slide 12 with slideAccel -24 is 3 semitones up at 0.5 s
      // and back at the base pitch at 1 s.
      double semis = p.slide * t + 0.5 * p.slideAccel * t * t;
      if (!p.arp.empty()) {
        size_t i = static_cast<size_t>(t / p.arpStep);
        semis += p.arp[std::min(i, p.arp.size() - 1)];
      }
      if (p.vibrato > 0) {
        double fade = p.vibratoDelay > 0 ? std::min(1.0, t / p.vibratoDelay) : 1.0;
        semis += p.vibrato * fade * std::sin(kTwoPi * vibStep * n);
      }
      semis += p.pitchLfo * lfo + p.pitchWander * (2.0 * w - 1.0);
      double f = run.freq * std::exp2(semis / 12.0);
      stepFreq = std::clamp(f, 1.0, maxFreq) / fs;
    }

    double v = 0.0;
    switch (p.wave) {
      case Wave::Square: {
        double d = std::clamp(static_cast<double>(p.duty) + p.dutySweep * t, 0.02, 0.98);
        v = phase < d ? 1.0 : -1.0;
        v += polyBlep(phase, stepFreq);
        // The pulse falls at phase d, so the distance is measured from there and wrapped into one
        // cycle before the same correction is subtracted.
        double fall = phase - d;
        if (fall < 0) fall += 1.0;
        v -= polyBlep(fall, stepFreq);
        v -= 2.0 * d - 1.0;  // a narrow pulse would otherwise carry a DC offset
        break;
      }
      case Wave::Saw: v = 2.0 * phase - 1.0 - polyBlep(phase, stepFreq); break;
      case Wave::Triangle: v = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
      case Wave::Sine: v = std::sin(kTwoPi * phase); break;
      case Wave::Noise:
        // Noise at 440 Hz advances 440 * 32 / 44100 = 0.319 per sample, so a value holds for about
        // three samples. From about 1378 Hz up, each sample draws a new one.
        noiseAcc += stepFreq * 32.0;
        if (noiseAcc >= 1.0) {
          noiseAcc -= std::floor(noiseAcc);
          noiseVal = noise.unit() * 2.0 - 1.0;
        }
        v = noiseVal;
        break;
    }
    phase += stepFreq;
    if (phase >= 1.0) phase -= std::floor(phase);

    if (p.drive > 0) v = std::tanh(v * (1.0 + p.drive)) * driveNorm;

    // Moving cutoffs are refreshed every 16 samples, about 0.36 ms, which spares the exponentials
    // on the samples between.
    if (cutoffMoves && (n & 15) == 0) setFilters(t, std::exp2(p.cutoffLfo * lfo + p.cutoffWander * (2.0 * w - 1.0)));
    if (p.highpass > 0) {
      hp.tick(v);
      v = hp.high();
    }
    if (p.lowpass > 0) {
      lp.tick(v);
      v = lp.low();
    }
    if (p.bandpass > 0) {
      bp.tick(v);
      v = bp.band() * bp.damping();
    }

    double g = p.volume * run.gain;
    if (!run.continuous) g *= envelope(p, t, run.gate, gateLevel);
    // Modulators raise level, cutoff and pitch together: a gust is louder and brighter at once.
    if (p.ampLfo > 0) g *= 1.0 - p.ampLfo * (0.5 - 0.5 * lfo);
    // The dip only lowers the level: with ampWander 0.5, w = 1 leaves it alone and w = 0 halves
    // it.
    if (p.ampWander > 0) g *= 1.0 - p.ampWander * (1.0 - w);
    // In pre-roll idx is negative: oscillator, filters and modulators still run, so their state
    // has built up by sample 0, and only the write is skipped.
    if (idx >= 0) out[static_cast<size_t>(idx)] += static_cast<float>(v * g);
  }
}

double echoTail(const EchoParams& e) {
  if (e.mix <= 0) return 0.0;
  if (e.feedback <= 0.001f) return e.time;
  // Counts the repeats until the level reaches 0.001, or -60 dB. Feedback 0.5 needs 9.97, so a
  // 0.25 s echo rings for 0.25 * 10.97 = 2.74 s; feedback 0.9 would need 65.6 repeats, 16.6 s, and
  // is held at 12.
  double repeats = std::log(0.001) / std::log(static_cast<double>(e.feedback));
  return std::min(12.0, e.time * (1.0 + repeats));
}

void applyEcho(const EchoParams& e, std::vector<float>& buf) {
  if (e.mix <= 0) return;
  const size_t d = std::max<size_t>(1, static_cast<size_t>(std::lround(e.time * kSampleRate)));
  std::vector<double> ring(d, 0.0);
  // The repeats lose their top end, as echoes off stone and wood do.
  const double damp = 1.0 - std::exp(-kTwoPi * 3500.0 / kSampleRate);
  double lpState = 0.0;
  size_t i = 0;
  for (float& s : buf) {
    // Slot i is read before it is overwritten, so it holds what was stored d samples ago. The
    // filter sits in the feedback path only, so the first repeat returns unfiltered and later ones
    // grow duller. The ring must take s before the wet signal is mixed into it.
    double delayed = ring[i];
    lpState += damp * (delayed - lpState);
    ring[i] = s + e.feedback * lpState;
    s = static_cast<float>(s + e.mix * delayed);
    if (++i == d) i = 0;
  }
}

}  // namespace qb::synth
