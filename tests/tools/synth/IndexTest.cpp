/*
 * Builds complete sets of sound tables in memory and checks the index made from them, then damages
 * one set per case to see it refused. Text for a minimal table goes through the real parser, so
 * these tests also need its syntax to hold. The list of played ids supplies both the input set and
 * the expected order. A last test covers how a table's path becomes a wav name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/synth/Index.h"
#include "tools/synth/Parser.h"

namespace qb::synth {
namespace {

// The smallest table of the right kind for an id; loops run `seconds` long.
SoundDef table(int id, const std::string& name, double seconds = 30) {
  std::string head = "id " + std::to_string(id) + "\nwhat \"sound " + std::to_string(id) + "\"\n";
  std::string text;
  switch (kindForId(id)) {
    case Kind::Effect: text = "kind effect\n" + head + "voice\n"; break;
    case Kind::Ambient: text = "kind ambient\n" + head + "length " + std::to_string(seconds) + "\nbed\n"; break;
    case Kind::Music: {
      // one step a second
      text = "kind music\n" + head + "tempo 60\nsteps_per_beat 1\ninstrument i\nchannel c i\nblock A\nc C4";
      // C4 is the first step and each dot holds it one more second, so 30 seconds is C4 plus 29
      // dots. A fraction is cut off: 29.5 would give 29 steps.
      for (int i = 1; i < int(seconds); ++i) text += " .";
      text += "\norder A\n";
      break;
    }
  }
  return parseSound(text, "sounds/" + name + ".snd");
}

std::vector<int> playedIds() {
  std::vector<int> ids;
  // Both ends of a range are played, hence <=.
  for (const IdRange& r : kPlayedIds)
    for (int id = r.first; id <= r.last; ++id) ids.push_back(id);
  return ids;
}

// Highest id first, so an ascending index cannot come from input order. Names are one above the id
// (84 is s85, -1 is s0), which keeps a file number from passing for an id.
std::vector<SoundDef> fullSet() {
  std::vector<SoundDef> defs;
  const std::vector<int> ids = playedIds();
  // Appended, not `"s" + std::to_string(...)`: GCC 12 warns wrongly there (-Wrestrict, bug 105651).
  for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    defs.push_back(table(*it, std::string("s").append(std::to_string(*it + 1))));
  return defs;
}

TEST(SynthIndex, ListsEveryIdInOrderWithItsFileAndPurpose) {
  nlohmann::ordered_json index = buildIndex(fullSet());
  const std::vector<int> ids = playedIds();
  // Fatal on purpose: the loop below reads ids[i++] once per entry and would run past the end of a
  // longer index.
  ASSERT_EQ(index.size(), ids.size());
  size_t i = 0;
  for (const auto& [key, entry] : index.items()) {
    const int expected = ids[i++];
    EXPECT_EQ(key, std::to_string(expected));
    EXPECT_EQ(entry["file"], "sounds/s" + std::to_string(expected + 1) + ".wav");
    EXPECT_EQ(entry["what"], "sound " + std::to_string(expected));
    // Ambience and music loop; the stings below the hub are one-shots like the effects.
    EXPECT_EQ(entry["loop"], (expected >= 0 && expected <= 17) || (expected >= 80 && expected <= 84));
  }
}

TEST(SynthIndex, RejectsSetsTheGameCannotPlay) {
  struct Case {
    const char* name;
    void (*spoil)(std::vector<SoundDef>&);
    const char* says;
  };
  const Case cases[] = {
      {"missing",
       [](std::vector<SoundDef>& d) {
         // Counting down from 87, position 3 is 84, and the last element is -1. The message lists
         // them in ascending order.
         d.erase(d.begin() + 3);
         d.pop_back();
       },
       "id(s) -1, 84;"},  // the fourth from the end
      {"not played", [](std::vector<SoundDef>& d) { d.push_back(table(75, "unplayed")); },
       "id 75 is not one the game plays"},
      {"sting as a loop",
       [](std::vector<SoundDef>& d) {
         d[0] = parseSound("kind music\nid 87\nwhat x\ntempo 60\ninstrument i\nchannel c i\nblock A\nc C4\norder A\n",
                           "sounds/x.snd");
       },
       "id 87 is effect"},
      {"twice", [](std::vector<SoundDef>& d) { d.push_back(table(19, "again")); },
       "id 19 is also given by sounds/s20.snd"},
      {"wrong kind",
       [](std::vector<SoundDef>& d) { d[0] = parseSound("kind effect\nid 12\nwhat x\nvoice\n", "sounds/x.snd"); },
       "id 12 is music"},
      {"short loop", [](std::vector<SoundDef>& d) { d[20] = table(13, "s14", 29); }, "at least 30 s"},
      {"one file twice", [](std::vector<SoundDef>& d) { d[0] = table(87, "s1"); }, "renders to s1.wav"},
  };
  for (const Case& c : cases) {
    // A fresh set per case keeps one case's damage out of the next.
    std::vector<SoundDef> defs = fullSet();
    c.spoil(defs);
    try {
      buildIndex(defs);
      ADD_FAILURE() << c.name << " accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(SynthIndex, FileNamesComeFromTheTables) {
  EXPECT_EQ(wavNameFor("assets/sounds/effects/enemy_death.snd"), "enemy_death.wav");
  EXPECT_EQ(wavNameFor("click.snd"), "click.wav");
  // A backslash separates folders too, on whatever platform the test runs.
  EXPECT_EQ(wavNameFor("a\\b\\rain.snd"), "rain.wav");
}

}  // namespace
}  // namespace qb::synth
