/*
 * Round-trips generated tones through a temporary WAV file, feeds the reader damaged copies of a
 * good file, and runs the analyzer on signals whose peak, RMS and seam can be worked out by hand.
 * The WAV tests each work in their own folder from tempDir; the analyzer tests stay in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/synth/Analyze.h"
#include "tools/synth/Sound.h"
#include "tools/synth/Wav.h"

namespace qb::synth {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the build's test folder (or the system's).
fs::path tempDir(const std::string& tag) {
  const char* base = std::getenv("QB_TEST_TMP");
  fs::path dir = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
                 ("synth-" + tag + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // The seed can repeat from one run to the next, so files left by an earlier run are cleared
  // first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Starts at phase zero; 441 Hz at 44100 samples a second repeats every 100 samples.
std::vector<float> sine(double freq, double amp, size_t n) {
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = float(amp * std::sin(2 * M_PI * freq * double(i) / kSampleRate));
  return s;
}

TEST(SynthWav, WritesMono16BitAt44100AndReadsItBack) {
  fs::path dir = tempDir("wav");
  const std::string path = (dir / "tone.wav").string();
  std::vector<float> s = sine(441, 0.5, 4410);
  s[10] = 1.5f;  // beyond full scale: held at full scale, not wrapped round
  s[11] = -1.5f;
  writeWav(path, s, kSampleRate);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  // A 44-byte header and two bytes a sample: 4410 samples make 8864 bytes.
  EXPECT_EQ(fs::file_size(path), 44u + 2 * s.size());
  WavData w = readWav(path);
  EXPECT_EQ(w.sampleRate, kSampleRate);
  EXPECT_EQ(w.channels, 1);
  ASSERT_EQ(w.samples.size(), s.size());
  EXPECT_FLOAT_EQ(w.samples[10], 1.0f);
  EXPECT_FLOAT_EQ(w.samples[11], -1.0f);
  // Rounding to 16 bits may move a sample by half a step of 1/32767; the extra 1e-6 allows for
  // float error. The loop starts past the two overwritten samples.
  for (size_t i = 20; i < s.size(); ++i) ASSERT_NEAR(w.samples[i], s[i], 0.5 / 32767 + 1e-6) << i;
}

TEST(SynthWav, UnreadableFilesAreNamedWithTheProblem) {
  fs::path dir = tempDir("badwav");
  std::vector<float> s = sine(441, 0.5, 1000);
  const std::string good = (dir / "good.wav").string();
  writeWav(good, s, kSampleRate);
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  std::string eightBit = bytes;
  // Byte 34 is the low byte of the bits-per-sample field in the 44-byte header.
  eightBit[34] = 8;
  for (const Case& c :
       {Case{"text.wav", "hello, not a sound", "not a RIFF WAVE"},
        Case{"cut.wav", bytes.substr(0, bytes.size() - 100), "truncated"},
        Case{"eight.wav", eightBit, "only 16-bit PCM"}, Case{"nofmt.wav", bytes.substr(0, 12), "no format chunk"}}) {
    const std::string path = (dir / c.name).string();
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before
    // readWav opens the file.
    std::ofstream(path, std::ios::binary) << c.bytes;
    try {
      readWav(path);
      ADD_FAILURE() << c.name << " was read";
    } catch (const std::runtime_error& e) {
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(readWav((dir / "missing.wav").string()), std::runtime_error);
}

TEST(SynthAnalyze, MeasuresLengthPeakAndRms) {
  // Half a second of a half-scale sine: peak -6.0 dBFS, RMS -9.0 dBFS.
  Analysis a = analyze(sine(441, 0.5, kSampleRate / 2), kSampleRate);
  EXPECT_DOUBLE_EQ(a.seconds, 0.5);
  EXPECT_NEAR(a.peak, 0.5, 1e-4);
  // A sine's RMS is its peak over the square root of 2: 0.5 gives 0.354, or -9.03 dB.
  EXPECT_NEAR(20 * std::log10(a.rms), -9.03, 0.01);
  EXPECT_NEAR(a.shortRms, a.rms, 1e-3);
  EXPECT_FALSE(a.clipped);
  EXPECT_EQ(dbfs(0.5), "-6.0");
  EXPECT_EQ(dbfs(0), "-inf");

  std::vector<float> burst(kSampleRate, 0.0f);
  // Alternating signs at one magnitude make the RMS of these 2205 samples exactly 0.25.
  for (size_t i = 1000; i < 1000 + kSampleRate / 20; ++i) burst[i] = (i & 1) ? 0.25f : -0.25f;
  // Lies well outside the burst, so it sets off clipping without touching the loudest window.
  burst[30000] = 1.0f;
  Analysis b = analyze(burst, kSampleRate);
  EXPECT_NEAR(b.shortRms, 0.25, 1e-6);  // the loudest 50 ms, not the mostly silent whole
  EXPECT_LT(b.rms, 0.07);
  EXPECT_TRUE(b.clipped);
}

TEST(SynthAnalyze, TellsASeamlessLoopFromOneThatJumps) {
  // 441 Hz repeats every 100 samples; cut it anywhere else and the seam jumps.
  EXPECT_TRUE(analyze(sine(441, 0.5, 4400), kSampleRate).seamless());
  // The extra 25 samples end the tone a quarter period in, near its 0.5 crest, while the start is
  // at 0.
  Analysis cut = analyze(sine(441, 0.5, 4400 + 25), kSampleRate);
  EXPECT_FALSE(cut.seamless()) << describe("cut", cut);
  EXPECT_NE(describe("cut", cut).find("SEAM JUMP"), std::string::npos);
  // Noise has large steps everywhere: one more at the seam is no click.
  std::vector<float> noise(4410);
  unsigned x = 12345;
  for (float& v : noise) v = float(((x = x * 1103515245u + 12345u) >> 16) % 2001) / 1000.0f - 1.0f;
  noise.back() = noise.front();
  EXPECT_TRUE(analyze(noise, kSampleRate).seamless());
}

}  // namespace
}  // namespace qb::synth
