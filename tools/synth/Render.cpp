/*
 * Turns a parsed sound definition into samples by rendering each voice into its own buffer, adding
 * echo there, summing the buffers and scaling the sum to the loudness the table asks for. Effects
 * are one-shots that grow to fit their voices, while music and ambience come out exactly one loop
 * long, with whatever rings past the end brought back to the start. Random seeds all derive from
 * def.seed and a layer or note index, so reordering layers or notes changes their seeds. The mix
 * functions return unlevelled sound; render() applies the level last, once tails have been folded
 * in.
 */
#include "tools/synth/Render.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tools/synth/Dsp.h"
#include "tools/synth/Parser.h"
#include "tools/synth/Voice.h"

namespace qb::synth {
namespace {

constexpr double kFs = kSampleRate;

long toSamples(double seconds) { return static_cast<long>(std::lround(seconds * kFs)); }

// Equal temperament around note 69 at 440 Hz: note 81 is 12 semitones up, so exp2(1) doubles it to
// 880 Hz.
double midiToHz(double midi) { return 440.0 * std::exp2((midi - 69.0) / 12.0); }

// Adds everything past `loop` samples back onto the start, as if the loop played on.
void foldTail(std::vector<float>& buf, long loop) {
  // The modulo lets a tail longer than the loop wrap several times: with a loop of 100, sample 250
  // lands on 50. Reads stay at or past `loop` and writes below it, so nothing is added twice. The
  // buffer must already hold at least `loop` samples, and `loop` must be above zero.
  for (size_t i = static_cast<size_t>(loop); i < buf.size(); ++i) buf[i % static_cast<size_t>(loop)] += buf[i];
  buf.resize(static_cast<size_t>(loop));
}

// Blends the stretch just past the loop's end into its first `x` samples, then cuts the buffer
// to the loop. The blend keeps the level steady whether the two stretches are alike (a steady
// tone) or unrelated (noise): the weights are scaled by their measured likeness.
void crossfadeTail(std::vector<float>& buf, long loop, long x) {
  // The buffer must hold at least loop + x samples. With x at 0 both loops are skipped and only
  // the cut remains.
  const size_t n = static_cast<size_t>(x);
  const size_t l = static_cast<size_t>(loop);
  double hh = 0, oo = 0, ho = 0;
  for (size_t i = 0; i < n; ++i) {
    hh += double(buf[i]) * buf[i];
    oo += double(buf[l + i]) * buf[l + i];
    ho += double(buf[i]) * buf[l + i];
  }
  // Normalised correlation of the two stretches. Silence on either side would divide by zero, so
  // it counts as unrelated, and opposite phase is clamped to 0 to keep the scale below from
  // growing without bound.
  double rho = (hh > 0 && oo > 0) ? std::clamp(ho / std::sqrt(hh * oo), 0.0, 1.0) : 0.0;
  for (size_t i = 0; i < n; ++i) {
    double u = 0.5 - 0.5 * std::cos(3.14159265358979323846 * double(i) / double(n));
    double v = 1.0 - u;
    // At the midpoint u = v = 0.5. Identical stretches (rho 1) give s = 1, while unrelated ones
    // (rho 0) give s = 1.414, making up for the power lost when independent signals are averaged.
    // At i = 0 the result is purely buf[l], the sample that naturally follows buf[l - 1], which is
    // what hides the seam.
    double s = 1.0 / std::sqrt(u * u + v * v + 2.0 * rho * u * v);
    buf[i] = static_cast<float>(s * (u * buf[i] + v * buf[l + i]));
  }
  buf.resize(l);
}

// A whole number of cycles per loop, so a steady modulator or tone meets itself at the seam.
float fitToLoop(float rate, double loopSeconds) {
  if (rate <= 0) return rate;
  // A rate of 0.3 Hz over 8 s is 2.4 cycles, rounded to 2, giving 0.25 Hz. The minimum of one
  // cycle keeps a slow modulator from being rounded down to a standstill.
  double cycles = std::max(1.0, std::round(rate * loopSeconds));
  return static_cast<float>(cycles / loopSeconds);
}

void level(const SoundDef& def, std::vector<float>& mix) {
  // Effects are measured by their loudest 50 ms, so a long quiet tail doesn't make a short hit
  // come out louder. Loops are measured over their whole length.
  double measured = def.kind == Kind::Effect ? maxWindowRms(mix, static_cast<size_t>(0.05 * kFs)) : rms(mix);
  // Written as a negated comparison so that a NaN measurement is rejected along with silence,
  // before the division below.
  if (!(measured > 1e-9)) throw SynthError(def.file, 1, 1, "the table renders silence (check the volumes)");
  // The level is in dB: -20 becomes an amplitude of 0.1, so a measured 0.05 gives a gain of 2.
  // Clipping follows the gain, so it acts on the final peaks.
  double gain = std::pow(10.0, def.level / 20.0) / measured;
  for (float& s : mix) s = static_cast<float>(softClip(s * gain));
}

}  // namespace

double rms(const std::vector<float>& s) {
  if (s.empty()) return 0.0;
  double sum = 0;
  for (float v : s) sum += double(v) * v;
  return std::sqrt(sum / double(s.size()));
}

// Keeps a running sum of squares, adding the sample that enters and subtracting the one that
// leaves, so the cost doesn't depend on the window size. `window` must be above zero; a signal no
// longer than the window is measured whole.
double maxWindowRms(const std::vector<float>& s, size_t window) {
  if (s.empty()) return 0.0;
  if (s.size() <= window) return rms(s);
  double sum = 0;
  for (size_t i = 0; i < window; ++i) sum += double(s[i]) * s[i];
  double best = sum;
  for (size_t i = window; i < s.size(); ++i) {
    sum += double(s[i]) * s[i] - double(s[i - window]) * s[i - window];
    best = std::max(best, sum);
  }
  return std::sqrt(std::max(0.0, best) / double(window));
}

std::vector<float> renderEffectMix(const SoundDef& def) {
  std::vector<float> mix;
  for (size_t i = 0; i < def.voices.size(); ++i) {
    const EffectVoice& ev = def.voices[i];
    const VoiceParams& p = ev.voice;
    double gate = effectGate(p);
    // Room for the note, its release and its echoes, since the echo is applied inside this same
    // buffer; the extra sample absorbs rounding.
    std::vector<float> layer(static_cast<size_t>(toSamples(voiceLength(p, gate) + echoTail(ev.echo)) + 1), 0.0f);
    VoiceRun run;
    run.gate = gate;
    run.freq = p.freq;
    run.seed = subSeed(def.seed, i);
    renderVoice(p, run, layer);
    applyEcho(ev.echo, layer);
    size_t at = static_cast<size_t>(toSamples(ev.delay));
    if (mix.size() < at + layer.size()) mix.resize(at + layer.size(), 0.0f);
    for (size_t k = 0; k < layer.size(); ++k) mix[at + k] += layer[k];
  }
  // Ends on silence whatever the last voice does.
  const size_t fade = std::min(mix.size(), static_cast<size_t>(0.003 * kFs));
  // Runs backwards from the last sample, which is multiplied by 0, over at most 3 ms.
  for (size_t k = 0; k < fade; ++k) mix[mix.size() - 1 - k] *= static_cast<float>(k) / fade;
  return mix;
}

long songLength(const Song& song) {
  long steps = 0;
  // An entry's length is taken from its first part, so parts played together are expected to have
  // equal step counts. At tempo 120 with 4 steps per beat a step lasts 0.125 s, and 64 steps make
  // 8 s.
  for (const OrderEntry& e : song.order) steps += song.blocks[e.parts[0].block].steps;
  return toSamples(steps * 60.0 / (song.tempo * song.stepsPerBeat));
}

std::vector<float> renderMusicMix(const SoundDef& def) {
  const Song& song = def.song;
  const double stepSec = 60.0 / (song.tempo * song.stepsPerBeat);
  long totalSteps = 0;
  for (const OrderEntry& e : song.order) totalSteps += song.blocks[e.parts[0].block].steps;
  // Swing delays odd steps by a fraction of a step: with 0.125 s steps and a swing of 0.2, step 1
  // starts at 0.15 s. Odd and even are counted from the start of the song, not of the block.
  auto stepTime = [&](long g) { return (double(g) + ((g & 1) ? song.swing : 0.0)) * stepSec; };
  const long loop = songLength(song);
  const double loopSec = double(totalSteps) * stepSec;

  struct Note {
    double start = 0, end = 0;
    std::vector<float> midi;
    bool trigger = false;
    float velocity = 1;
    float transpose = 0;
  };
  const size_t nch = song.channels.size();
  std::vector<std::vector<Note>> notes(nch);
  // At most one sounding note per channel; a chord is a single Note with several pitches. It
  // outlives the loop over order entries, so a note can be held from one block into the next.
  std::vector<std::optional<Note>> active(nch);
  auto close = [&](size_t c, double t) {
    if (!active[c]) return;
    active[c]->end = t;
    notes[c].push_back(*active[c]);
    active[c].reset();
  };

  long g = 0;
  for (const OrderEntry& e : song.order) {
    const int steps = song.blocks[e.parts[0].block].steps;
    for (size_t c = 0; c < nch; ++c) {
      const std::vector<Step>* lane = nullptr;
      float transpose = 0;
      for (const auto& part : e.parts) {
        auto it = song.blocks[part.block].lanes.find(static_cast<int>(c));
        if (it != song.blocks[part.block].lanes.end()) {
          // No break here: when several parts have a lane for this channel, the last one wins,
          // along with its transpose.
          lane = &it->second;
          transpose = part.transpose;
        }
      }
      if (!lane) {  // a channel a block leaves out is silent there
        close(c, stepTime(g));
        continue;
      }
      for (int k = 0; k < steps; ++k) {
        const Step& s = (*lane)[static_cast<size_t>(k)];
        double t = stepTime(g + k);
        // A hold leaves the active note running. With nothing active it stays silent, as with
        // holds that open the song, which are filled later by the folded tail.
        if (s.kind == Step::Kind::Hold) continue;
        // Comes before the Off check because both an Off and a new note end the previous one.
        close(c, t);
        if (s.kind == Step::Kind::Off) continue;
        Note n;
        n.start = t;
        n.midi = s.notes;
        n.trigger = s.kind == Step::Kind::Trigger;
        n.velocity = s.velocity;
        n.transpose = transpose;
        active[c] = n;
      }
    }
    g += steps;
  }
  // A note still on at the end carries on through the holds that open the loop.
  for (size_t c = 0; c < nch; ++c) {
    // Counts the holds from the top of the song up to the first other step or an entry without
    // this lane. Three holds of 0.125 s make the note end 0.375 s past the loop, and foldTail
    // later moves that part to the start.
    if (!active[c]) continue;
    long holds = 0;
    for (const OrderEntry& e : song.order) {
      bool stopped = false;
      const std::vector<Step>* lane = nullptr;
      for (const auto& part : e.parts) {
        auto it = song.blocks[part.block].lanes.find(static_cast<int>(c));
        if (it != song.blocks[part.block].lanes.end()) lane = &it->second;
      }
      if (!lane) break;
      for (const Step& s : *lane) {
        if (s.kind != Step::Kind::Hold) {
          stopped = true;
          break;
        }
        ++holds;
      }
      if (stopped) break;
    }
    close(c, loopSec + double(holds) * stepSec);
  }

  std::vector<float> mix(static_cast<size_t>(loop), 0.0f);
  for (size_t c = 0; c < nch; ++c) {
    const Channel& ch = song.channels[c];
    const VoiceParams& p = song.instruments[static_cast<size_t>(ch.instrumentIndex)].voice;
    EchoParams echo = ch.echo;
    // An echo given in steps replaces the time in seconds, so it follows the tempo: 3 steps of
    // 0.125 s give 0.375 s.
    if (ch.echoSteps > 0) echo.time = static_cast<float>(ch.echoSteps * stepSec);
    double end = loopSec;
    for (const Note& n : notes[c]) end = std::max(end, n.start + voiceLength(p, n.end - n.start));
    std::vector<float> buf(static_cast<size_t>(toSamples(end + echoTail(echo)) + 1), 0.0f);
    std::uint64_t noteIndex = 0;
    for (const Note& n : notes[c]) {
      VoiceRun run;
      run.start = toSamples(n.start);
      run.gate = n.end - n.start;
      run.gain = n.velocity;
      if (n.trigger) {
        // A trigger plays at the instrument's own frequency; the channel's transpose applies but
        // the part's doesn't.
        run.freq = p.freq * std::exp2(ch.transpose / 12.0);
        // Channel in the high 32 bits, running note number in the low ones, so notes on different
        // channels don't share an index. Each pitch of a chord takes its own number.
        run.seed = subSeed(def.seed, (static_cast<std::uint64_t>(c) << 32) | noteIndex++);
        renderVoice(p, run, buf);
      }
      for (float m : n.midi) {
        run.freq = midiToHz(m + n.transpose + ch.transpose);
        run.seed = subSeed(def.seed, (static_cast<std::uint64_t>(c) << 32) | noteIndex++);
        renderVoice(p, run, buf);
      }
    }
    applyEcho(echo, buf);
    if (buf.size() > mix.size()) mix.resize(buf.size(), 0.0f);
    for (size_t i = 0; i < buf.size(); ++i) mix[i] += buf[i] * ch.volume;
  }
  // Folding has to wait until echoes are in, so that they wrap round as well.
  foldTail(mix, loop);
  return mix;
}

std::vector<float> renderAmbientMix(const SoundDef& def) {
  const Ambience& amb = def.ambience;
  const long loop = toSamples(amb.length);
  // Recomputed from the rounded sample count, so the rates fitted below complete whole cycles in
  // the real loop rather than the requested length.
  const double loopSec = double(loop) / kFs;
  const long xfade = toSamples(amb.xfade);
  std::vector<float> mix(static_cast<size_t>(loop), 0.0f);

  for (size_t i = 0; i < amb.beds.size(); ++i) {
    const BedLayer& bed = amb.beds[i];
    VoiceParams p = bed.voice;
    p.lfoRate = fitToLoop(p.lfoRate, loopSec);
    p.vibratoRate = fitToLoop(p.vibratoRate, loopSec);
    // Noise keeps its frequency as written; its seam is left to the crossfade.
    if (p.wave != Wave::Noise) p.freq = fitToLoop(p.freq, loopSec);
    // Start early so filters and echoes have settled when the loop begins.
    const long pre = toSamples(0.5 + echoTail(bed.echo));
    std::vector<float> buf(static_cast<size_t>(pre + loop + xfade), 0.0f);
    VoiceRun run;
    run.continuous = true;
    run.freq = p.freq;
    run.seed = subSeed(def.seed, 1000 + i);
    renderVoice(p, run, buf);
    applyEcho(bed.echo, buf);
    // Drops the lead-in, leaving exactly the loop + xfade samples that crossfadeTail needs.
    buf.erase(buf.begin(), buf.begin() + pre);
    crossfadeTail(buf, loop, xfade);
    for (size_t k = 0; k < buf.size(); ++k) mix[k] += buf[k];
  }

  for (size_t i = 0; i < amb.events.size(); ++i) {
    const EventLayer& ev = amb.events[i];
    const VoiceParams& p = ev.voice;
    // One generator drives the whole layer in a fixed order: gap, count, pitch, volume. Adding or
    // moving a draw changes every later event.
    Rng rng(subSeed(def.seed, 2000 + i));
    const double gate = effectGate(p);
    const double noteLen = voiceLength(p, gate);
    // Sized for the longest burst starting just before the loop ends; foldTail then wraps the
    // overhang.
    const double span = noteLen + (ev.burstMax - 1) * ev.burstGap + echoTail(ev.echo);
    std::vector<float> buf(static_cast<size_t>(loop + toSamples(span) + 1), 0.0f);
    std::uint64_t noteIndex = 0;
    for (double t = rng.range(0.0, double(ev.intervalMax)); t < loopSec;
         t += rng.range(double(ev.intervalMin), double(ev.intervalMax))) {
      int count = rng.range(ev.burstMin, ev.burstMax);
      double offset = rng.range(-double(ev.pitchSpread), double(ev.pitchSpread));
      double gain = 1.0 - ev.volumeSpread * rng.unit();
      for (int k = 0; k < count; ++k) {
        VoiceRun run;
        run.start = toSamples(t + k * ev.burstGap);
        run.gate = gate;
        // The random offset is shared by the burst and the slide adds up per note: offset -1 with
        // slide 2 gives -1, +1 and +3 semitones.
        run.freq = p.freq * std::exp2((offset + k * ev.burstSlide) / 12.0);
        run.gain = gain;
        run.seed = subSeed(def.seed, (static_cast<std::uint64_t>(3000 + i) << 32) | noteIndex++);
        renderVoice(p, run, buf);
      }
    }
    applyEcho(ev.echo, buf);
    foldTail(buf, loop);
    for (size_t k = 0; k < buf.size(); ++k) mix[k] += buf[k];
  }
  return mix;
}

std::vector<float> render(const SoundDef& def) {
  std::vector<float> mix;
  switch (def.kind) {
    case Kind::Effect: mix = renderEffectMix(def); break;
    case Kind::Music: mix = renderMusicMix(def); break;
    case Kind::Ambient: mix = renderAmbientMix(def); break;
  }
  level(def, mix);
  return mix;
}

std::vector<float> halveRate(const std::vector<float>& s, bool loop) {
  // A windowed-sinc half-band filter: 31 taps, Blackman window, cut-off at a quarter of the
  // input rate.
  constexpr int kTaps = 31, kHalf = kTaps / 2;
  static const std::vector<double> taps = [] {
    std::vector<double> t(kTaps);
    double sum = 0.0;
    for (int i = 0; i < kTaps; ++i) {
      const int n = i - kHalf;
      const double sinc = n == 0 ? 0.5 : std::sin(0.5 * 3.14159265358979323846 * n) / (3.14159265358979323846 * n);
      const double w = 0.42 - 0.5 * std::cos(2 * 3.14159265358979323846 * i / (kTaps - 1)) +
                       0.08 * std::cos(4 * 3.14159265358979323846 * i / (kTaps - 1));
      t[i] = sinc * w;
      sum += t[i];
    }
    // Makes the taps sum to 1, so a constant signal keeps its level.
    for (double& v : t) v /= sum;
    return t;
  }();
  const long n = static_cast<long>(s.size());
  // An odd last input sample gets no output of its own.
  std::vector<float> out(static_cast<size_t>(n / 2));
  for (long o = 0; o < static_cast<long>(out.size()); ++o) {
    double acc = 0.0;
    for (int i = 0; i < kTaps; ++i) {
      // Centres the filter on input sample 2 * o, so the output isn't delayed. For o = 0 the first
      // tap reads j = -15: in a loop of 1000 samples that wraps to 985, otherwise it counts as
      // silence.
      long j = 2 * o + i - kHalf;
      if (j < 0 || j >= n) {
        if (!loop) continue;
        // The second modulo is needed because % keeps the sign of a negative j.
        j = ((j % n) + n) % n;
      }
      acc += taps[static_cast<size_t>(i)] * s[static_cast<size_t>(j)];
    }
    out[static_cast<size_t>(o)] = static_cast<float>(acc);
  }
  return out;
}

}  // namespace qb::synth
