#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/synth/Analyze.h"
#include "tools/synth/Dsp.h"
#include "tools/synth/Parser.h"
#include "tools/synth/Render.h"
#include "tools/synth/Wav.h"

namespace qb::synth {
namespace {

double peakOf(const std::vector<float>& s) {
  double p = 0;
  for (float v : s) p = std::max(p, double(std::fabs(v)));
  return p;
}

double db(double linear) { return 20.0 * std::log10(linear); }

// --- effects ---------------------------------------------------------------------------------

struct LengthCase {
  const char* name;
  std::string voices;
  double seconds;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class SynthEffectLength : public testing::TestWithParam<LengthCase> {};

TEST_P(SynthEffectLength, LastsUntilItsLastVoiceFallsSilent) {
  const LengthCase& c = GetParam();
  SoundDef d = parseSound("kind effect\nid 20\nwhat x\n" + c.voices, "t.snd");
  std::vector<float> s = render(d);
  EXPECT_NEAR(double(s.size()) / kSampleRate, c.seconds, 2.0 / kSampleRate);
  EXPECT_EQ(s.back(), 0.0f);  // ends on silence, no click when the source stops
}

INSTANTIATE_TEST_SUITE_P(
    Voices, SynthEffectLength,
    testing::Values(
        // attack + decay + hold, then the release
        LengthCase{"Envelope", "voice\n wave sine\n attack 0.01\n decay 0.1\n sustain 0.5\n hold 0.2\n release 0.3\n",
                   0.61},
        // a pluck is silent once it has decayed to a zero sustain, whatever its hold
        LengthCase{"Pluck", "voice\n wave sine\n attack 0.01\n decay 0.2\n sustain 0\n hold 5\n release 1\n", 0.21},
        // a late voice stretches the effect
        LengthCase{"DelayedVoice",
                   "voice\n wave sine\n decay 0.1\n sustain 0\n attack 0\nvoice\n delay 0.5\n wave sine\n attack 0\n"
                   " decay 0.2\n sustain 0\n",
                   0.7},
        // an echo rings on until it falls 60 dB: 0.1 s delay, feedback 0.1 -> 3 repeats after the first
        LengthCase{
            "Echo",
            "voice\n wave sine\n attack 0\n decay 0.1\n sustain 0\n echo 0.5\n echo_time 0.1\n echo_feedback 0.1\n",
            0.1 + 0.1 * (1.0 + std::log(0.001) / std::log(0.1))}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(SynthEffect, LoudestStretchMeetsTheLevelAndThePeakStaysBelowFullScale) {
  // A steady sine: its loudest 50 ms land on the level exactly, well under the limiter's knee.
  SoundDef soft =
      parseSound("kind effect\nid 25\nwhat x\nlevel -15\nvoice\n wave sine\n hold 0.5\n sustain 1\n", "t.snd");
  std::vector<float> s = render(soft);
  EXPECT_NEAR(db(maxWindowRms(s, kSampleRate / 20)), -15.0, 0.05);
  EXPECT_LT(peakOf(s), kKnee);

  // A square asked for -1 dBFS RMS would need a peak of -1 dBFS: the limiter holds it below.
  SoundDef loud = parseSound(
      "kind effect\nid 25\nwhat x\nlevel -1\nvoice\n wave square\n freq 200\n hold 0.5\n sustain 1\n", "t.snd");
  std::vector<float> l = render(loud);
  EXPECT_LT(peakOf(l), kCeiling);
  for (short v : toPcm16(l)) ASSERT_LT(std::abs(int(v)), 32767);
}

TEST(SynthEffect, SilentTableIsReported) {
  SoundDef d = parseSound("kind effect\nid 25\nwhat x\nvoice\n volume 0\n", "quiet.snd");
  EXPECT_THROW(render(d), SynthError);
}

TEST(SynthEffect, SameSeedSameSoundOtherSeedOtherNoise) {
  const std::string t = "voice\n wave noise\n decay 0.3\n sustain 0\n";
  const std::string head = "kind effect\nid 32\nwhat x\n";
  std::vector<float> a = render(parseSound(head + "seed 7\n" + t, "t.snd"));
  std::vector<float> b = render(parseSound(head + "seed 7\n" + t, "t.snd"));
  std::vector<float> c = render(parseSound(head + "seed 8\n" + t, "t.snd"));
  EXPECT_EQ(a, b);
  ASSERT_EQ(a.size(), c.size());
  EXPECT_NE(a, c);
}

// --- music -----------------------------------------------------------------------------------

// 150 beats a minute at 4 steps a beat: a step is 0.1 s, a whole 4410 samples.
std::string song(const std::string& blocks, const std::string& order, const std::string& extra = "") {
  return "kind music\nid 9\nwhat x\ntempo 150\nsteps_per_beat 4\n" + extra +
         "instrument lead\n wave square\n attack 0.01\n decay 0.1\n sustain 0.6\n release 0.6\n"
         "instrument pluck\n wave sine\n attack 0.001\n decay 0.3\n sustain 0\n release 0.1\n"
         "channel mel lead\n echo 0.4\n echo_steps 3\n echo_feedback 0.5\n"
         "channel low pluck\n" +
         blocks + "order " + order + "\n";
}

TEST(SynthMusic, LoopSoundsAsIfTheSongPlayedOn) {
  // The tune starts with held steps, holds a note over the end and strikes one on the last
  // step: all of it rings past the end and must come back at the start.
  const std::string blocks =
      "block A\n"
      "mel . . E4 . . . G4 . . .\n"
      "low - C3 . . - . . . . C4\n";
  std::vector<float> once = renderMusicMix(parseSound(song(blocks, "A"), "t.snd"));
  std::vector<float> twice = renderMusicMix(parseSound(song(blocks, "A A"), "t.snd"));
  ASSERT_EQ(once.size(), 10u * 4410u);
  ASSERT_EQ(twice.size(), 2 * once.size());
  double worst = 0;
  for (size_t i = 0; i < once.size(); ++i) worst = std::max(worst, double(std::fabs(once[i] - twice[once.size() + i])));
  EXPECT_LT(worst, 1e-4);
  // The start really carries sound from the end: step 0 has no note of its own.
  std::vector<float> head(once.begin(), once.begin() + 4410);
  EXPECT_GT(rms(head), 0.01);

  Analysis a = analyze(render(parseSound(song(blocks, "A"), "t.snd")), kSampleRate);
  EXPECT_TRUE(a.seamless()) << describe("loop", a);
}

TEST(SynthMusic, NotesStartOnTheirStepsAndSwingDelaysOddSteps) {
  struct Case {
    const char* lane;
    const char* swing;
    long onset;  // the note's first sample; a voice opens from silence, so it sounds from the next
  };
  for (Case c : {Case{"- - C4 - - - - -", "0", 2 * 4410}, Case{"- C4 - - - - - -", "0", 4410},
                 Case{"- C4 - - - - - -", "0.5", 4410 + 2205}, Case{"- - - - C4 - - -", "0.5", 4 * 4410}}) {
    std::string blocks = std::string("block A\nlow ") + c.lane + "\n";
    std::vector<float> s =
        renderMusicMix(parseSound(song(blocks, "A", std::string("swing ") + c.swing + "\n"), "t.snd"));
    auto first = std::find_if(s.begin(), s.end(), [](float v) { return v != 0.0f; });
    EXPECT_EQ(first - s.begin(), c.onset + 1) << c.lane << " swing " << c.swing;
  }
}

TEST(SynthMusic, TranspositionMovesNotesButNotStrikes) {
  // Zero crossings over the first 0.25 s of each pass: twice as many an octave up.
  auto crossings = [](const std::vector<float>& s, size_t from) {
    int n = 0;
    for (size_t i = from + 1; i < from + kSampleRate / 4; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
  };
  const std::string blocks = "block A\nlow A4 . . . . . . . . -\nblock D\nlow x . . . . . . . . -\n";
  std::vector<float> notes = renderMusicMix(parseSound(song(blocks, "A A+12"), "t.snd"));
  EXPECT_NEAR(double(crossings(notes, 10 * 4410)) / crossings(notes, 0), 2.0, 0.02);
  std::vector<float> strikes = renderMusicMix(parseSound(song(blocks, "D D+12"), "t.snd"));
  EXPECT_NEAR(crossings(strikes, 10 * 4410), crossings(strikes, 0), 1);
}

// --- ambience --------------------------------------------------------------------------------

TEST(SynthAmbient, SeamIsContinuousAndTheLevelHoldsThroughTheCrossFade) {
  // A steady tone is alike at both ends of the cross-fade, noise is unrelated, a modulated saw
  // lies between. None may click where the loop comes round, and the first two may not bump
  // or dip over the cross-fade (a plain fade dips noise by 1.8 dB, a power fade lifts a tone by
  // up to 3 dB).
  struct Case {
    const char* bed;
    double maxDriftDb;  // < 0: level not checked, it moves on purpose
  };
  for (Case c : {Case{"bed\n wave sine\n freq 220\n", 0.05}, Case{"bed\n wave noise\n lowpass 800\n", 0.5},
                 Case{"bed\n wave saw\n freq 110\n amp_lfo 0.5\n lfo_rate 0.7\n lowpass 600\n", -1}}) {
    SoundDef d = parseSound(std::string("kind ambient\nid 2\nwhat x\nlength 6\nxfade 1.5\n") + c.bed, "t.snd");
    std::vector<float> s = render(d);
    ASSERT_EQ(s.size(), 6u * kSampleRate);
    Analysis a = analyze(s, kSampleRate);
    EXPECT_TRUE(a.seamless()) << c.bed << describe("loop", a);
    if (c.maxDriftDb < 0) continue;
    const long x = long(1.5 * kSampleRate);
    double fade = rms(std::vector<float>(s.begin(), s.begin() + x));
    double rest = rms(std::vector<float>(s.begin() + x, s.end()));
    EXPECT_LT(std::fabs(db(fade / rest)), c.maxDriftDb) << c.bed;
  }
}

TEST(SynthAmbient, EventsRingingPastTheEndComeBackAtTheStart) {
  // Dense events with a long release: the loop's first moments hold the tails of the last ones.
  SoundDef d = parseSound(
      "kind ambient\nid 2\nwhat x\nlength 4\nxfade 1\nevents\n wave sine\n freq 900\n attack 0.001\n"
      " decay 1.0\n sustain 0\n interval 0.3 0.6\n",
      "t.snd");
  std::vector<float> s = render(d);
  Analysis a = analyze(s, kSampleRate);
  EXPECT_TRUE(a.seamless()) << describe("loop", a);
  EXPECT_GT(rms(std::vector<float>(s.begin(), s.begin() + kSampleRate / 100)), 0.01);
}

}  // namespace
}  // namespace qb::synth
