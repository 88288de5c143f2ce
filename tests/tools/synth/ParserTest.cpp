/*
 * Feeds short sound tables to the parser as text and checks what comes back. Malformed tables run
 * as one parameterized test, where each case states the exact line, column and part of the message
 * expected. The remaining tests read valid input and compare the parsed fields, from line ends and
 * note names up to a layered music score. Shared header strings start many of the tables, so their
 * line counts are built into the expected positions.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tools/synth/Parser.h"

namespace qb::synth {
namespace {

const std::string kEffectHead = "kind effect\nid 19\nwhat \"an enemy dies\"\n";
const std::string kAmbientHead = "kind ambient\nid 2\nwhat \"cave\"\n";
const std::string kMusicHead = "kind music\nid 9\nwhat \"tune\"\ninstrument lead\n  wave square\nchannel mel lead\n";

struct BadCase {
  // Also becomes the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  std::string text;
  // Line and column both count from 1, and leading spaces count as columns.
  int line;
  int col;
  const char* says;
};

// GoogleTest finds this by argument lookup, so it must stay in BadCase's namespace. Without it a
// failure would print the struct's raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class SynthParserBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(SynthParserBadInput, FailsWithFileLineColumnAndReason) {
  const BadCase& c = GetParam();
  try {
    parseSound(c.text, "sounds/bad.snd");
    FAIL() << "accepted: " << c.text;
  } catch (const SynthError& e) {
    EXPECT_EQ(e.file(), "sounds/bad.snd");
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_EQ(e.col(), c.col) << e.what();
    // Only a fragment is compared, so the rest of the wording may change freely.
    EXPECT_NE(e.message().find(c.says), std::string::npos) << e.what();
    const std::string where = "sounds/bad.snd:" + std::to_string(c.line) + ":" + std::to_string(c.col) + ": error: ";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // For the first case the text must begin with sounds/bad.snd:5:3: error: and then the reason.
    EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
  }
}

// The column marks the offending word, not the line's start: in "  duty half" the value begins at
// column 8. A missing value is placed just past its key, so "  decay" also gives 8. Inside a step
// or order entry it points at the faulty piece: Z4 in "mel C4+Z4" is column 8. When two lines
// conflict, the later one is blamed. A table lacking a voice or an order is reported at column 1
// of its last line, one lacking a kind or id at 1:1.
INSTANTIATE_TEST_SUITE_P(
    Tables, SynthParserBadInput,
    testing::Values(
        BadCase{"UnknownVoiceParameter", kEffectHead + "voice\n  wvae square\n", 5, 3, "unknown parameter 'wvae'"},
        BadCase{"UnknownHeaderParameter", "kind effect\nid 19\nloudness -3\n", 3, 1, "unknown parameter 'loudness'"},
        BadCase{"NotANumber", kEffectHead + "voice\n  duty half\n", 5, 8, "'half' is not a number"},
        BadCase{"NumberWithTrailingJunk", kEffectHead + "voice\n  freq 440Hz\n", 5, 8, "not a number"},
        BadCase{"OutOfRange", kEffectHead + "voice\n  duty 1.5\n", 5, 8, "between 0.01 and 0.99"},
        BadCase{"ExtraValue", kEffectHead + "voice\n  attack 0.1 0.2\n", 5, 14, "unexpected '0.2'"},
        BadCase{"MissingValue", kEffectHead + "voice\n  decay\n", 5, 8, "needs 1 value"},
        BadCase{"UnknownWave", kEffectHead + "voice\n  wave sqaure\n", 5, 8, "unknown wave 'sqaure'"},
        BadCase{"BadNoteName", kEffectHead + "voice\n  note H4\n", 5, 8, "not a note name"},
        BadCase{"FreqAndNote", kEffectHead + "voice\n  note A4\n  freq 440\n", 6, 3, "'freq' or 'note'"},
        BadCase{"GivenTwice", kEffectHead + "voice\n  decay 0.1\n  decay 0.2\n", 6, 3, "first on line 5"},
        BadCase{"UnknownKind", "kind song\nid 9\n", 1, 6, "unknown kind 'song'"},
        BadCase{"NoKind", "id 19\nwhat x\n", 1, 1, "names no kind"},
        BadCase{"IdOutOfRange", "kind effect\nid 90\nwhat x\nvoice\n", 2, 4, "between -1 and 89"},
        BadCase{"NoId", "kind effect\nwhat x\nvoice\n", 1, 1, "no 'id'"},
        BadCase{"NoVoice", kEffectHead, 3, 1, "at least one 'voice'"},
        BadCase{"UnclosedQuote", "kind effect\nid 19\nwhat \"an enemy\n", 3, 6, "no closing"},
        BadCase{"SectionOfOtherKind", kEffectHead + "bed\n", 4, 1, "belong to ambient tables"},
        BadCase{"HeaderKeyInSection", kEffectHead + "voice\nseed 4\n", 5, 1, "before the first section"},
        BadCase{"EnvelopeOnABed", kAmbientHead + "bed\n  wave noise\n  attack 0.2\n", 6, 3, "does not apply to a bed"},
        BadCase{"SweepOnABed", kAmbientHead + "bed\n  lowpass 300\n  lowpass_sweep 1\n", 6, 3, "cannot meet its start"},
        BadCase{"XfadeTooLong", kAmbientHead + "length 4\nxfade 3\nbed\n", 5, 7, "at most half"},
        BadCase{"BurstBackwards", kAmbientHead + "events\n  burst 4 2\n", 5, 11, "lies below"},
        BadCase{"HoldOnAnInstrument", "kind music\nid 9\nwhat x\ninstrument a\n  hold 1\n", 5, 3,
                "does not apply to an instrument"},
        BadCase{"UnknownInstrument", "kind music\nid 9\nwhat x\nchannel mel flute\nblock A\nmel C4\norder A\n", 4, 13,
                "unknown instrument 'flute'"},
        BadCase{"UnknownChannel", kMusicHead + "block A\n  bass C2 .\norder A\n", 8, 3, "unknown channel 'bass'"},
        BadCase{"BadStep", kMusicHead + "block A\nmel C4 . Q7 .\norder A\n", 8, 10, "'Q7' is not a step"},
        BadCase{"BadChordNote", kMusicHead + "block A\nmel C4+Z4\norder A\n", 8, 8, "'Z4' is not a step"},
        BadCase{"BadVelocity", kMusicHead + "block A\nmel C4:0\norder A\n", 8, 8, "velocity"},
        BadCase{"LanesOfUnequalLength", kMusicHead + "channel low lead\nblock A\nmel C4 . . .\nlow C2 .\norder A\n", 10,
                1, "has 2 steps"},
        BadCase{"UnknownBlockInOrder", kMusicHead + "block A\nmel C4\norder A B\n", 9, 9, "unknown block 'B'"},
        BadCase{"BadTransposition", kMusicHead + "block A\nmel C4\norder A+x\n", 9, 8, "transposition"},
        BadCase{"LayeredBlocksOfUnequalLength",
                kMusicHead + "channel drum lead\nblock A\nmel C4 .\nblock D\ndrum x\norder A&D\n", 12, 9,
                "equally long"},
        BadCase{"LayeredBlocksSharingAChannel", kMusicHead + "block A\nmel C4\nblock B\nmel D4\norder A&B\n", 11, 9,
                "plays in both"},
        BadCase{"NoOrder", kMusicHead + "block A\nmel C4\n", 8, 1, "needs an 'order'"},
        BadCase{"TempoInAnEffect", kEffectHead + "tempo 120\nvoice\n", 4, 1, "music only"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(SynthParser, AcceptsAByteOrderMarkAndWindowsLineEnds) {
  // The hex escape ends at BF only because k is not a hex digit; a word starting with a to f there
  // would be swallowed into the escape. A carriage return left on a line would become part of its
  // last word, such as noise.
  SoundDef d = parseSound("\xEF\xBB\xBFkind effect\r\nid 22\r\nwhat \"a gun\"\r\nvoice\r\n  wave noise\r\n", "t.snd");
  EXPECT_EQ(d.id, 22);
  EXPECT_EQ(d.what, "a gun");
  EXPECT_EQ(d.voices.at(0).voice.wave, Wave::Noise);
}

TEST(SynthParser, MissingFileIsNamed) {
  try {
    loadSound("/nonexistent/folder/gone.snd");
    FAIL();
  } catch (const SynthError& e) {
    EXPECT_EQ(e.file(), "/nonexistent/folder/gone.snd");
    EXPECT_NE(e.message().find("cannot open"), std::string::npos);
  }
}

TEST(SynthParser, NoteNames) {
  struct Case {
    const char* name;
    float midi;
  };
  // The expected numbers are 12 * (octave + 1) plus semitones above C: A4 is 60 + 9 = 69, Bb2 is
  // 36 + 10 = 46, and C-1 is 0. The last case shows that a lower-case letter is accepted.
  for (Case c : {Case{"A4", 69}, Case{"C4", 60}, Case{"C#4", 61}, Case{"Db4", 61}, Case{"B3", 59}, Case{"Bb2", 46},
                 Case{"C-1", 0}, Case{"e5", 76}}) {
    // No case expects -100, so a parser that returns true without storing a note still fails.
    float m = -100;
    EXPECT_TRUE(parseNoteName(c.name, m)) << c.name;
    EXPECT_EQ(m, c.midi) << c.name;
  }
  float m = 0;
  // These lack a valid letter or an octave, have a two-digit octave, or carry a trailing
  // character.
  for (const char* bad : {"", "H4", "C", "C#", "C10", "C4x", "#4"}) EXPECT_FALSE(parseNoteName(bad, m)) << bad;
}

TEST(SynthParser, ReadsAScoreWithChordsHoldsAndLayeredTransposedBlocks) {
  const std::string text = kMusicHead +
                           "channel drum lead\n"
                           "block A    # bar lines and comments are for the eye\n"
                           "mel  C4+E4+G4:6 . | - F#4\n"
                           "block D\n"
                           "drum x:3 x\n"
                           "  drum  . x\n"
                           "order A+5&D\n"
                           "order A-12\n";
  SoundDef d = parseSound(text, "t.snd");
  const Song& s = d.song;
  ASSERT_EQ(s.blocks.size(), 2u);
  EXPECT_EQ(s.blocks[0].steps, 4);
  EXPECT_EQ(s.blocks[1].steps, 4);  // the drum lane continues over two lines
  // Lanes are looked up by channel number, not by their place in the block: block D has a single
  // lane, yet it is found at 1 below because drum is the second channel.
  const std::vector<Step>& mel = s.blocks[0].lanes.at(0);
  // Four steps: the chord, the dot, the dash and F#4. The bar line takes no time.
  ASSERT_EQ(mel.size(), 4u);
  EXPECT_EQ(mel[0].kind, Step::Kind::Notes);
  EXPECT_EQ(mel[0].notes, (std::vector<float>{60, 64, 67}));
  // Velocity is written in ninths, so :6 is 6/9, and it applies to the whole chord.
  EXPECT_FLOAT_EQ(mel[0].velocity, 6.0f / 9.0f);
  EXPECT_EQ(mel[1].kind, Step::Kind::Hold);
  EXPECT_EQ(mel[2].kind, Step::Kind::Off);
  // The # inside F#4 is a sharp, while the one after "block A" begins a comment.
  EXPECT_EQ(mel[3].notes, (std::vector<float>{66}));
  EXPECT_EQ(s.blocks[1].lanes.at(1)[0].kind, Step::Kind::Trigger);
  // Each order line appends to the list, so the second adds an entry and does not replace the
  // first.
  ASSERT_EQ(s.order.size(), 2u);
  ASSERT_EQ(s.order[0].parts.size(), 2u);
  EXPECT_EQ(s.order[0].parts[0].block, 0);
  // The shift is kept beside the block number; the notes stored in the block stay as written, with
  // C4 still 60.
  EXPECT_EQ(s.order[0].parts[0].transpose, 5);
  EXPECT_EQ(s.order[0].parts[1].block, 1);
  EXPECT_EQ(s.order[1].parts[0].transpose, -12);
  EXPECT_EQ(s.channels[1].instrumentIndex, 0);
  // The text sets no level, so the default for music must be filled in.
  EXPECT_FLOAT_EQ(d.level, defaultLevel(Kind::Music));
}

}  // namespace
}  // namespace qb::synth
