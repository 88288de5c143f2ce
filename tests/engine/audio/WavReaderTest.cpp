// The WAV reader: the formats the sound tool and authors produce, and a clear word for every
// kind of file it cannot read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavReader.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

// Feeds hand-assembled byte strings to decodeWav and checks either the decoded fields or the words
// of the error. The two small writers append little-endian numbers, and WavBuilder::build uses
// them to lay out a RIFF file from its fields. The defaults make a valid mono 16-bit file, so a
// case changes only what it is about. The last test goes one level up, to AudioClip::get on real
// files; it works on global state (asset roots, clip cache, log capture), which it sets first and
// resets at its end.
void put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, unsigned v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A WAV file assembled by hand so each test can break exactly one thing.
struct WavBuilder {
  unsigned format = 1, channels = 1, rate = 8000, bits = 16;
  int blockAlign = -1;  // -1: the right value
  bool extensible = false;
  // Two 16-bit mono frames, 1 and 32767. The explicit length keeps the zero byte, which would
  // otherwise end the string.
  std::string samples = std::string("\x01\x00\xff\x7f", 4);
  bool withFormat = true, withData = true;
  std::string extraChunk;  // placed before the data chunk
  int dataSizeDelta = 0;   // lies about the data size

  std::string build() const {
    std::string body = "WAVE";
    if (withFormat) {
      body += "fmt ";
      // The plain format body is 16 bytes; the extensible one adds a 2-byte size field and the 22
      // bytes it announces, giving 40.
      put32(body, extensible ? 40 : 16);
      put16(body, extensible ? 0xFFFE : format);
      put16(body, channels);
      put32(body, rate);
      // Bytes in one frame across the channels: 16-bit stereo gives 2 * 16 / 8 = 4. An override
      // also changes the byte rate written next, so the two fields still agree.
      const unsigned align = blockAlign >= 0 ? static_cast<unsigned>(blockAlign) : channels * bits / 8;
      put32(body, rate * align);
      put16(body, align);
      put16(body, bits);
      if (extensible) {
        put16(body, 22);
        put16(body, bits);
        put32(body, channels == 2 ? 3 : 4);
        put16(body, format);  // the GUID begins with the plain format code
        body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
      }
    }
    body += extraChunk;
    if (withData) {
      body += "data";
      // The declared size may differ from the bytes that follow: four sample bytes with a delta of
      // 100 declare 104.
      put32(body, static_cast<unsigned>(static_cast<int>(samples.size()) + dataSizeDelta));
      body += samples;
    }
    std::string out = "RIFF";
    // The RIFF size counts what follows this field, "WAVE" included: 40 for the default file of 48
    // bytes.
    put32(out, static_cast<unsigned>(body.size()));
    return out + body;
  }
};

TEST(WavReader, ReadsThePcmLayoutsAuthorsWrite) {
  struct Case {
    const char* what;
    WavBuilder wav;
    int channels, bits, frames;
  };
  WavBuilder mono8;
  mono8.bits = 8;
  mono8.samples = std::string("\x80\xff\x00", 3);
  WavBuilder stereo16;
  stereo16.channels = 2;
  stereo16.samples = std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8);
  WavBuilder ext;
  ext.extensible = true;
  WavBuilder listFirst;  // an odd-sized chunk before the data: its pad byte must be skipped
  // The chunk declares 3 bytes, so "abc" is followed by one pad byte that the size leaves out. The
  // literal is split because a, b and c are hex digits and would be swallowed by the \x00 escape
  // before them.
  listFirst.extraChunk = std::string(
      "LIST\x03\x00\x00\x00"
      "abc\x00",
      12);
  WavBuilder partial;  // a stray byte after the last whole frame is dropped
  // Five bytes at two per frame leave two whole frames.
  partial.samples += '\x05';
  const Case cases[] = {
      {"8-bit mono", mono8, 1, 8, 3},
      {"16-bit stereo", stereo16, 2, 16, 2},
      {"extensible header", ext, 1, 16, 2},
      {"odd chunk before data", listFirst, 1, 16, 2},
      {"trailing partial frame", partial, 1, 16, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto pcm = decodeWav(c.wav.build(), &error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->channels, c.channels);
    EXPECT_EQ(pcm->bitsPerSample, c.bits);
    EXPECT_EQ(pcm->sampleRate, 8000);
    EXPECT_EQ(pcm->frameCount(), c.frames);
    // Compares as many bytes as were decoded, so a dropped tail passes; the frame count above
    // catches a result that is too short.
    EXPECT_EQ(0, std::memcmp(pcm->bytes.data(), c.wav.samples.data(), pcm->bytes.size()));
  }
}

TEST(WavReader, EncodeThenDecodeGivesTheSameSamples) {
  PcmData pcm;
  pcm.channels = 2;
  pcm.sampleRate = 22050;
  pcm.bitsPerSample = 16;
  // 300 bytes at 4 per stereo frame make the 75 frames expected below; the cast wraps values past
  // 255.
  for (int i = 0; i < 300; ++i) pcm.bytes.push_back(static_cast<std::uint8_t>(i * 7));
  auto back = decodeWav(encodeWav(pcm));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bytes, pcm.bytes);
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_DOUBLE_EQ(back->seconds(), 75.0 / 22050.0);
}

TEST(WavReader, NamesWhatIsWrongWithAFile) {
  struct Case {
    const char* what;
    WavBuilder wav;
    const char* expected;
  };
  WavBuilder f24;
  f24.bits = 24;
  // Two whole 24-bit frames, so the bit depth is the only thing to object to.
  f24.samples = std::string(6, '\0');
  WavBuilder flt;
  flt.format = 3;
  flt.bits = 32;
  WavBuilder adpcm;
  // The header carries the extensible marker and the real code sits in the GUID, so the reader has
  // to look there to refuse it.
  adpcm.extensible = true;
  adpcm.format = 2;
  WavBuilder surround;
  surround.channels = 6;
  WavBuilder noRate;
  noRate.rate = 0;
  WavBuilder hugeRate;  // found by fuzzing: read as a negative int
  // As a signed 32-bit int this is -21982; the expected message shows the unsigned value.
  hugeRate.rate = 4294945314u;
  WavBuilder badAlign;
  // The right block size for 16-bit mono is 2.
  badAlign.blockAlign = 4;
  WavBuilder noFormat;
  noFormat.withFormat = false;
  WavBuilder noData;
  noData.withData = false;
  WavBuilder empty;
  // The data chunk is still written, with size 0, which must read differently from having no data
  // chunk.
  empty.samples.clear();
  WavBuilder cut;
  cut.dataSizeDelta = 100;
  const Case cases[] = {
      {"24-bit", f24, "24-bit samples"},        {"float", flt, "not plain PCM"},
      {"compressed", adpcm, "not plain PCM"},   {"six channels", surround, "6 channels"},
      {"rate 0", noRate, "sample rate of 0"},   {"rate past any", hugeRate, "sample rate of 4294945314 Hz"},
      {"block size", badAlign, "block size 4"}, {"no format", noFormat, "no format chunk"},
      {"no data", noData, "no data chunk"},     {"empty", empty, "no samples"},
      {"truncated", cut, "cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(decodeWav(c.wav.build(), &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(decodeWav("OggS not a wave at all", &error));
  EXPECT_EQ(error, "not a RIFF WAVE file");
  EXPECT_FALSE(decodeWav("", &error));
}

TEST(AudioClipFiles, AFileThatDoesNotLoadIsReportedOnceByName) {
  const std::string dir = test::makeTempDir("clips");
  assets::setRoots({dir});
  AudioClip::clearCache();
  std::filesystem::create_directories(dir + "/sounds");
  std::ofstream(dir + "/sounds/broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
  PcmData pcm;
  pcm.channels = 1;
  pcm.sampleRate = 8000;
  pcm.bitsPerSample = 8;
  // 80 one-byte frames at 8000 Hz last the 0.01 s checked below; 128 is silence in unsigned 8-bit
  // samples.
  pcm.bytes.assign(80, 128);
  std::ofstream(dir + "/sounds/good.wav", std::ios::binary) << encodeWav(pcm);

  log::setCapture(true);
  // Empties the capture, so the first count covers only the first path's lines.
  log::takeCaptured();
  for (const char* path : {"sounds/broken.wav", "sounds/missing.wav"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(AudioClip::get(path), nullptr);
    EXPECT_EQ(AudioClip::get(path), nullptr);  // asked again: no second message
    const std::string lines = log::takeCaptured();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find(path), std::string::npos) << lines;
  }
  auto good = AudioClip::get("sounds/good.wav");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good, AudioClip::get("sounds/good.wav"));  // cached
  EXPECT_DOUBLE_EQ(good->length(), 0.01);
  EXPECT_EQ(log::takeCaptured(), "");
  log::setCapture(false);
  AudioClip::clearCache();
  assets::setRoots(assets::defaultRoots(""));
}

}  // namespace
}  // namespace qb
