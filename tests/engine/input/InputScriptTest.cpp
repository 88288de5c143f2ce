// The scripted-input text format: what a recording writes reads back the same, and a bad line
// stops with the file and line.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/DataError.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

using K = InputEvent::Kind;

TEST(InputScript, EveryEventReadsBackExactly) {
  // Frames never go down, because the parser refuses a line that comes before the previous one's
  // frame. 1/3 and 0.30000001 need enough digits in the text to come back as the same float.
  const std::vector<ScriptedInputEvent> events = {
      {0, {K::FrameTime, "", {1.0f / 60.0f, 0}}},
      {0, {K::KeyDown, "space", {}}},
      {3, {K::Stick, "move", {1.0f / 3.0f, -0.7071068f}}},
      {3, {K::Action, "pickup", {}}},
      {4, {K::Button, "HUD/Slot  3", {}}},  // names with spaces survive
      {5, {K::Tap, "", {-12.345678f, 0.1f}}},
      {6, {K::Slider, "Settings/Music Volume", {0.30000001f, 0}}},
      {7, {K::Toggle, "Settings/Fps 60", {1, 0}}},
      {7, {K::Toggle, "Settings/Jump", {0, 0}}},
      {9, {K::KeyUp, "space", {}}},
  };
  // This seed does not fit in 32 bits, so a narrower type on the way would show.
  std::string text = InputScript::header(123456789012345ull);
  for (auto& e : events) text += InputScript::formatLine(e.frame, e.event);
  // The end line is not an event: it sets endFrame, and the event count below stays that of the
  // list.
  text += InputScript::formatLine(12, {K::End, "", {}});

  const InputScript s = InputScript::parse(text, "rec.txt");
  ASSERT_TRUE(s.seed.has_value());
  EXPECT_EQ(*s.seed, 123456789012345ull);
  ASSERT_EQ(s.events.size(), events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(s.events[i].frame, events[i].frame) << i;
    // Compared for exact equality with no tolerance, since a replay that is off in the last digit
    // can drift away from its recording.
    EXPECT_EQ(s.events[i].event, events[i].event) << i << ": " << InputScript::formatLine(0, events[i].event);
  }
  EXPECT_EQ(s.endFrame, 12);
}

TEST(InputScript, CommentsBlankLinesAndNoSeed) {
  const InputScript s =
      InputScript::parse("# made by hand\n\nquillbarrow-input 1\n  # indented comment\n2 key down A\r\n", "hand.txt");
  EXPECT_FALSE(s.seed.has_value());
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(s.events[0].line, 5);
  // The line ends in "\r\n"; the carriage return must not become part of the name.
  EXPECT_EQ(s.events[0].event.name, "A");
}

TEST(InputScript, BadLinesNameFileAndLine) {
  struct Case {
    const char* text;
    const char* where;
    const char* says;
  };
  const Case cases[] = {
      {"", "in.txt:1:", "first line"},
      {"quillbarrow-input 2\n", "in.txt:1:", "version 2"},
      {"something else\n", "in.txt:1:", "first line"},
      {"quillbarrow-input 1\n0 key down A\nseed 4\n", "in.txt:3:", "before the events"},
      {"quillbarrow-input 1\n5 key down A\n4 key up A\n", "in.txt:3:", "comes after frame 5"},
      {"quillbarrow-input 1\n-1 key down A\n", "in.txt:2:", "frame number"},
      {"quillbarrow-input 1\n0 key press A\n", "in.txt:2:", "\"down\" or \"up\""},
      {"quillbarrow-input 1\n0 stick move 1.5 0\n", "in.txt:2:", "-1 to 1"},
      {"quillbarrow-input 1\n0 stick move x 0\n", "in.txt:2:", "numbers"},
      {"quillbarrow-input 1\n0 toggle A/B maybe\n", "in.txt:2:", "on\" or \"off"},
      {"quillbarrow-input 1\n0 dt 0\n", "in.txt:2:", "from 0.001 to 0.25"},
      {"quillbarrow-input 1\n0 dt 0.0000001\n", "in.txt:2:", "from 0.001 to 0.25, not \"0.0000001\""},
      {"quillbarrow-input 1\n0 key down A\n1 dt 0.3\n", "in.txt:3:", "from 0.001 to 0.25"},
      {"quillbarrow-input 1\n0 dt nan\n", "in.txt:2:", "from 0.001 to 0.25"},
      {"quillbarrow-input 1\n0 dt -0.016\n", "in.txt:2:", "from 0.001 to 0.25"},
      {"quillbarrow-input 1\n0 jump\n", "in.txt:2:", "unknown event \"jump\""},
      {"quillbarrow-input 1\n3 end\n4 key down A\n", "in.txt:3:", "after the end line"},
      {"quillbarrow-input 1\n0 tap 1\n", "in.txt:2:", "tap <x> <y>"},
  };
  for (const Case& c : cases) {
    try {
      InputScript::parse(c.text, "in.txt");
      // Reached only if parse did not throw. The failure is noted without leaving the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DataError& e) {
      const std::string msg = e.what();
      // rfind with position 0 can match only at the very start, so this asks whether the message
      // begins with the file and line.
      EXPECT_EQ(msg.rfind(c.where, 0), 0u) << msg;
      EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
  }
}

// Whatever stands at the script's path is named for what it is, at once.
TEST(InputScript, AMissingFileAndSpecialFilesAreNamedForWhatTheyAre) {
  const std::string dir = test::makeTempDir("script-special");
  std::vector<std::pair<std::string, std::string>> cases = {
      {"/nonexistent/qb-script.txt", "/nonexistent/qb-script.txt: no such input file"}};
  for (test::Special kind : test::kSpecials) {
    // Not JSON, and an empty script is a script with nothing in it.
    if (kind == test::Special::DeepJson || kind == test::Special::Empty) continue;
    // The kind's number goes into the name, so each special file has a path of its own.
    const std::string path = dir + "/special-" + std::to_string(static_cast<int>(kind));
    test::makeSpecial(path, kind, std::uint64_t{1} << 30);
    // Only the opening words are fixed here; what follows "it is" depends on the kind.
    cases.push_back({path, path + ": it is "});
  }
  for (const auto& [path, says] : cases) {
    try {
      InputScript::load(path);
      ADD_FAILURE() << path;
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(says, 0), 0u) << e.what();
    }
  }
}

// Names the game does not know, and bytes that are no text, are refused with the line.
TEST(InputScript, UnknownKeysActionsSticksAndNulBytesAreRefusedWithTheLine) {
  // input is built on world, so world is declared first and destroyed last.
  World world;
  InputSystem input{world};
  const std::string dir = test::makeTempDir("script-names");
  const std::pair<std::string, std::string> cases[] = {
      {"0 key down A\n1 key down Jump\n", ":3: no game key or keyboard key named 'Jump'"},
      {"0 action pickup\n0 action fly\n", ":3: no action named 'fly'"},
      {"0 stick move 0 0\n0 stick look 0 0\n", ":3: no stick named 'look'"},
      {std::string("0 key down A\n1 key up A\0\n", 25), ":3: a NUL byte; an input file is text"},
  };
  for (const auto& [body, says] : cases) {
    const std::string path = dir + "/script.txt";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before playScript opens it.
    std::ofstream(path, std::ios::binary) << "quillbarrow-input 1\n" << body;
    try {
      input.playScript(path);
      ADD_FAILURE() << "accepted: " << body;
    } catch (const DataError& e) {
      // The whole message is compared here, not just its start: the path, the line and the reason.
      EXPECT_EQ(std::string(e.what()), path + says);
    }
  }
  std::ofstream(dir + "/good.txt")
      << "quillbarrow-input 1\n0 key down A\n0 key down escape\n1 action melee\n2 stick aim 0 1\n";
  // Names are looked up when a script is played: "A" is a game key, "escape" a keyboard key, and
  // melee and aim come from the bindings.
  EXPECT_NO_THROW(input.playScript(dir + "/good.txt")) << "game keys, keyboard keys, bound actions and sticks";
}

}  // namespace
}  // namespace qb
