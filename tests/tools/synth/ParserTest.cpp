#include <gtest/gtest.h>

#include "tools/synth/Parser.h"

namespace qb::synth {
namespace {

TEST(SynthParser, ReadsAMinimalEffect) {
  SoundDef d = parseSound("kind effect\nid 19\nwhat \"an enemy dies\"\nvoice\n  wave noise\n", "t.snd");
  EXPECT_EQ(d.id, 19);
  ASSERT_EQ(d.voices.size(), 1u);
  EXPECT_EQ(d.voices[0].voice.wave, Wave::Noise);
}

}  // namespace
}  // namespace qb::synth
