// The cutscene player over frames: markers fire once at their time in order however long the
// frames are, tracks move, show, hide, retitle and frame, the three ends of a sequence, and
// the messages bad sequence files and missing targets get.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/RegisterAnim.h"
#include "engine/anim/Sequence.h"
#include "engine/anim/SequencePlayer.h"
#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollowZoom.h"
#include "engine/render/WorldText.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

// Plays sequences parsed from short JSON strings on a SequencePlayer and checks what they do to
// the objects, camera and text around it. What lies at time 0 happens inside play() itself, and
// the rest follows as the tests run frames of chosen lengths. A call recorder on the player's own
// object receives the markers that name no target, as well as the finished call. The last tests
// load a sequence through an object template and feed the parser bad documents, each of which must
// raise a DataError naming the file and the fault.
std::shared_ptr<const Sequence> seq(const char* json) { return Sequence::fromJson(Json::parse(json), "test.json"); }

class SequenceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerAnimComponents(ComponentRegistry::global());
    test::CallRecorder::registerClass();
  }
  void SetUp() override {
    GameObject& go = world.createObject("Director");
    player = &go.addComponent<SequencePlayer>();
    recorder = &go.addComponent<test::CallRecorder>();
  }
  World world;
  SequencePlayer* player = nullptr;
  test::CallRecorder* recorder = nullptr;
};

TEST_F(SequenceTest, MarkersFireOnceAtTheirTimeWhateverTheFrameLength) {
  // The markers are listed out of order on purpose: they must fire sorted by time, and the two at
  // 0.15 s in the order they are written, Hit(2) before Hit(3).
  const auto s = seq(R"({ "duration": 1.2, "markers": [
      { "time": 1.0, "call": "Mark", "arg": 0.5 },
      { "time": 0, "call": "Say", "arg": "start" },
      { "time": 0.1, "call": "Hit", "arg": 1 },
      { "time": 0.15, "call": "Hit", "arg": 2 },
      { "time": 0.15, "call": "Hit", "arg": 3 },
      { "time": 0.2, "call": "Footstep" } ] })");
  const double markerTimes[] = {0.0, 0.1, 0.15, 0.15, 0.2, 1.0};
  player->onFinished = "Done";
  // The same sequence is played again for each length, which also shows that play() starts a
  // finished one over. The 2 s frame passes all the markers after time 0 and the end at 1.2 s in
  // one step.
  for (float frame : {1.0f / 60.0f, 0.07f, 0.25f, 2.0f}) {
    SCOPED_TRACE(frame);
    recorder->calls.clear();
    const double start = world.now();
    player->play(s);
    test::runSeconds(world, 2.5, frame);
    // An ASSERT, because the loop below indexes six calls and would read past the end of a shorter
    // list.
    ASSERT_EQ(recorder->ops(), (std::vector<std::string>{"Say(start)", "Hit(1)", "Hit(2)", "Hit(3)", "Footstep",
                                                         "Mark(0.500000)", "Done"}));
    for (size_t i = 0; i < 6; ++i) {
      const double at = recorder->calls[i].time - start;
      EXPECT_GE(at, markerTimes[i] - 1e-6) << i;          // never early
      // For the marker at 0 this bound shuts out even the first frame, so it has to fire inside
      // play(). With 0.25 s frames the marker at 0.1 s fires at 0.25 s, which is below 0.1 + 0.25
      // = 0.35 s.
      EXPECT_LT(at, markerTimes[i] + frame - 1e-6) << i;  // in the first frame that reaches it
    }
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->finished());
  }
}

TEST_F(SequenceTest, MoveKeysEaseAndLeaveTheObjectAloneOutsideThem) {
  GameObject& whale = world.createObject("Whale");
  whale.transform().setPosition(Vec3(1.0f, 2.0f, 0.5f));
  GameObject& fin = world.createObject("Fin", &whale);
  // The ease of a key shapes the way towards it: "inOut" at 4 s governs 3 to 4 s, and "step" at 6
  // s governs 4 to 6 s. The duration of 7 s outlasts the last key, so the player is still running
  // when the track has ended.
  player->play(seq(R"({ "duration": 7, "tracks": [
      { "type": "move", "target": "Whale", "keys": [
          { "time": 1, "position": [0, 0] },
          { "time": 3, "position": [4, 0] },
          { "time": 4, "position": [4, 4], "ease": "inOut" },
          { "time": 6, "ease": "step" } ] },
      { "type": "move", "target": "Whale/Fin", "space": "local", "keys": [ { "time": 0, "position": [0, 1, -1] } ] } ] })"));
  // No frame has run: the key at time 0 is applied by play(), and in local space, so the position
  // of the whale does not enter into it.
  EXPECT_EQ(fin.transform().localPosition(), Vec3(0.0f, 1.0f, -1.0f));
  struct Sample {
    double time;
    Vec3 where;
  };
  // The times rise and are multiples of the 0.25 s frame, so each sample is reached by whole
  // frames from the one before. On the inOut stretch y runs from 0 to 4, which gives 0.125 × 4 =
  // 0.5 and 0.875 × 4 = 3.5.
  const Sample samples[] = {
      {0.5, {1.0f, 2.0f, 0.5f}},   // before the first key: untouched
      {1.0, {0.0f, 0.0f, 0.5f}},   // two numbers keep z
      {2.0, {2.0f, 0.0f, 0.5f}},   // linear
      {3.25, {4.0f, 0.5f, 0.5f}},  // inOut at a quarter: 0.125 of the way
      {3.75, {4.0f, 3.5f, 0.5f}},  // and at three quarters: 0.875
      {5.75, {4.0f, 4.0f, 0.5f}},  // step: holds until its key
      {6.0, {1.0f, 2.0f, 0.5f}},   // a key without a position: where it started
  };
  double t = 0.0;
  for (const auto& s : samples) {
    SCOPED_TRACE(s.time);
    // Runs only the frames still missing, for example (3.25 - 2.0) / 0.25 = 5; rounding keeps a
    // quotient slightly below a whole number from losing a frame.
    test::runFrames(world, static_cast<int>(std::lround((s.time - t) / 0.25)), 0.25f);
    t = s.time;
    EXPECT_TRUE(approxEqual(whale.transform().position(), s.where))
        << whale.transform().position().x << ", " << whale.transform().position().y;
  }
  whale.transform().setPosition(Vec3(9.0f, 9.0f, 0.0f));  // after its last key the game owns it
  test::runFrames(world, 2, 0.25f);
  EXPECT_EQ(whale.transform().position(), Vec3(9.0f, 9.0f, 0.0f));
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(SequenceTest, ActiveAndTextTracksSwitchAtTheirKeys) {
  GameObject& fish = world.createObject("Fish");
  fish.setActive(false);  // hidden objects are found too
  GameObject& caption = world.createObject("Caption");
  auto& text = caption.addComponent<WorldText>();
  // With no "duration" the sequence ends at its last key, 1.5 s, which is why the player has
  // stopped after six frames of 0.25 s.
  const auto s = seq(R"({ "tracks": [
      { "type": "active", "target": "Fish", "keys": [ { "time": 0.5, "active": true }, { "time": 1.5, "active": false } ] },
      { "type": "text", "target": "Caption", "keys": [ { "time": 0, "text": "Hello" }, { "time": 1, "text": "" } ] } ] })");
  player->play(s);
  EXPECT_EQ(text.text, "Hello");
  EXPECT_FALSE(fish.activeSelf());
  test::runFrames(world, 2, 0.25f);
  EXPECT_TRUE(fish.activeSelf());
  test::runFrames(world, 2, 0.25f);
  EXPECT_EQ(text.text, "");
  EXPECT_TRUE(fish.activeSelf());
  test::runFrames(world, 2, 0.25f);
  EXPECT_FALSE(fish.activeSelf());
  EXPECT_FALSE(player->isPlaying());

  // One frame over both keys lands on the later one.
  text.text = "x";
  player->play(s);
  test::runFrames(world, 1, 2.0f);
  EXPECT_FALSE(fish.activeSelf());
  EXPECT_EQ(text.text, "");
}

TEST_F(SequenceTest, TheCameraTrackTakesTheCameraAndGivesItBack) {
  GameObject& hero = world.createObject("Hero");
  GameObject& camObj = world.createObject("Main Camera");
  auto& cam = camObj.addComponent<Camera>();
  auto& zoom = camObj.addComponent<CameraFollowZoom>();
  cam.target = hero.handle();
  cam.viewHeight = 5.0f;
  camObj.transform().setPosition(Vec3(0.0f, 0.0f, -10.0f));
  // The key at 0 gives no values, so the move starts from where the camera stands: position (0, 0)
  // and view height 5.
  player->play(seq(R"({ "tracks": [ { "type": "camera", "keys": [
      { "time": 0 }, { "time": 1, "position": [4, 2], "viewHeight": 3 } ] } ] })"));
  // The follow target and the zoom component are switched off by play() already; left on, they
  // could move the camera against the track.
  EXPECT_FALSE(cam.target);
  EXPECT_FALSE(zoom.enabled());
  test::runFrames(world, 2, 0.25f);
  // Half way at 0.5 s: (4, 2) / 2 = (2, 1) with z kept, and a view height of (5 + 3) / 2 = 4.
  EXPECT_TRUE(approxEqual(camObj.transform().position(), Vec3(2.0f, 1.0f, -10.0f)));
  EXPECT_FLOAT_EQ(cam.viewHeight, 4.0f);
  test::runFrames(world, 2, 0.25f);
  EXPECT_FALSE(player->isPlaying());
  // The target and the zoom come back at the end, but the view height stays at the value of the
  // last key and does not return to 5.
  EXPECT_FLOAT_EQ(cam.viewHeight, 3.0f);
  EXPECT_EQ(cam.target.get(), &hero);
  EXPECT_TRUE(zoom.enabled());
}

TEST_F(SequenceTest, TheThreeEndsOfASequence) {
  struct Case {
    const char* wrap;
    bool playEveryFrame;  // the way a script keeps asking while its condition holds
    size_t hits, dones;
    bool playingAtEnd;
  };
  // Over 3 s the 1 s loop passes its marker at 0.5, 1.5 and 2.5 s and never finishes. "hold" calls
  // onFinished once and still counts as playing, so the repeated play() calls do not restart it.
  // "none" is not asked every frame, because play() would start it over after its end.
  const Case cases[] = {
      {"none", false, 1, 1, false},
      {"hold", true, 1, 1, true},
      {"loop", true, 3, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wrap);
    // The held and looping players of earlier cases go on running in this world, so each case has
    // its own object and recorder to keep the counts apart.
    GameObject& go = world.createObject(std::string("Director ") + c.wrap);
    auto& p = go.addComponent<SequencePlayer>();
    auto& rec = go.addComponent<test::CallRecorder>();
    p.onFinished = "Done";
    p.setSequence(seq((std::string(R"({ "duration": 1, "wrap": ")") + c.wrap +
                       R"(", "markers": [ { "time": 0.5, "call": "Hit", "arg": 1 } ] })")
                          .c_str()));
    p.play();
    for (int i = 0; i < 12; ++i) {  // 3 s
      if (c.playEveryFrame) p.play();
      test::runFrames(world, 1, 0.25f);
    }
    size_t hits = 0, dones = 0;
    // Counts whatever is not a "Hit" as a finished call, which works because the marker and
    // onFinished are the only calls made here.
    for (auto& call : rec.calls) (call.op == "Hit" ? hits : dones) += 1;
    EXPECT_EQ(hits, c.hits);
    EXPECT_EQ(dones, c.dones);
    EXPECT_EQ(p.isPlaying(), c.playingAtEnd);
    EXPECT_EQ(p.finished(), c.dones > 0);
  }
}

TEST_F(SequenceTest, StoppingEndsPlaybackWithoutTheFinishedCall) {
  player->onFinished = "Done";
  const auto s = seq(R"({ "markers": [
      { "time": 0, "call": "Say", "arg": "begin" },
      { "time": 0.5, "call": "Hit", "arg": 1 },
      { "time": 0.6, "call": "stopSequence" },
      { "time": 0.7, "call": "Hit", "arg": 2 } ] })");
  player->play(s);
  test::runFrames(world, 1, 0.25f);
  player->stop();
  EXPECT_FALSE(player->isPlaying());
  // Another 2 s, well past the last marker at 0.7 s: neither markers nor "Done" may come from a
  // stopped player.
  test::runFrames(world, 8, 0.25f);
  EXPECT_EQ(recorder->ops(), (std::vector<std::string>{"Say(begin)"}));

  // Played again it starts over; a marker that stops the player ends the frame's markers too.
  player->play();
  // One frame passes 0.5, 0.6 and 0.7 s. Hit(1) fires, "stopSequence" then stops the player, and
  // Hit(2) is dropped although its time was reached.
  test::runFrames(world, 1, 1.0f);
  EXPECT_EQ(recorder->ops(), (std::vector<std::string>{"Say(begin)", "Say(begin)", "Hit(1)"}));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(player->finished());
}

// A script that starts the cutscene from its every-frame call, as the hub's scripts do.
class Starter : public Component {
 public:
  Handle<SequencePlayer> player;
  std::shared_ptr<const Sequence> sequence;
  void update() override {
    // play() is called only while the sequence is neither running nor finished; without the
    // finished() test it would start again after each end.
    if (auto* p = player.get(); p && !p->isPlaying() && !p->finished()) p->play(sequence);
  }
};

TEST_F(SequenceTest, PlayedFromAnotherUpdateTheClockStartsWithTheNextFrame) {
  // The starter is made first, so it updates before the player in each frame; the frame in
  // which it starts the sequence must not count.
  auto& starter = world.createObject("Script").addComponent<Starter>();
  GameObject& director = world.createObject("Director 2");
  auto& p = director.addComponent<SequencePlayer>();
  auto& rec = director.addComponent<test::CallRecorder>();
  starter.player = Handle<SequencePlayer>(&p);
  starter.sequence = seq(R"({ "markers": [ { "time": 0.25, "call": "Footstep" } ] })");
  test::runFrames(world, 2, 0.25f);  // the first frame starts it, the second reaches 0.25 s
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_DOUBLE_EQ(p.time(), 0.25);
  // The marker must have fired in the second frame. Had the first one counted, the call would lie
  // 0.25 s before now.
  EXPECT_NEAR(rec.calls[0].time - world.now(), 0.0, 1e-9);
}

TEST(SequenceData, TemplatesBindObjectsAndMissingTargetsAreReportedOnce) {
  const std::string dir = test::makeTempDir("seq");
  assets::setRoots({dir});
  Sequence::clearCache();
  std::filesystem::create_directories(dir + "/seq");
  // Three ways to name a target: 0 is an index into the "bindings" of the template and so means
  // the child "Whale", a path with a leading slash is looked up from the top of the world, and
  // "Ghost" exists nowhere. The missing target must not keep the other tracks or the marker from
  // working.
  std::ofstream(dir + "/seq/arrive.json") << R"({ "tracks": [
      { "type": "move", "target": 0, "keys": [ { "time": 0, "position": [3, 0] } ] },
      { "type": "move", "target": "/Hub/Boat", "keys": [ { "time": 0, "position": [7, 0] } ] },
      { "type": "active", "target": "Ghost", "keys": [ { "time": 0, "active": false } ] } ],
    "markers": [ { "time": 0.1, "target": "/Hub/Boat", "call": "Hit", "arg": 4 } ] })";
  registerAnimComponents(ComponentRegistry::global());
  test::CallRecorder::registerClass();
  World world;
  GameObject& hub = world.createObject("Hub");
  world.createObject("Boat", &hub).addComponent<test::CallRecorder>();
  // Capture starts before the object is created, because "playOnAwake" starts the sequence without
  // a call from here.
  log::setCapture(true);
  log::takeCaptured();
  GameObject* go = world.createFromNode(Json::parse(R"({ "name": "Director",
      "children": [ { "name": "Whale" } ],
      "components": [ { "type": "SequencePlayer", "sequence": "seq/arrive.json", "playOnAwake": true,
                        "bindings": ["Whale"], "onFinished": "Done" }, { "type": "CallRecorder" } ] })"),
                                        "hub scene");
  ASSERT_NE(go, nullptr);
  test::runFrames(world, 10, 0.05f);
  auto* p = go->getComponent<SequencePlayer>();
  EXPECT_TRUE(p->finished());
  EXPECT_EQ(go->transform().find("Whale")->position(), Vec3(3.0f, 0.0f, 0.0f));
  GameObject* boat = world.find("/Hub/Boat");
  ASSERT_NE(boat, nullptr);
  EXPECT_EQ(boat->transform().position(), Vec3(7.0f, 0.0f, 0.0f));
  EXPECT_EQ(boat->getComponent<test::CallRecorder>()->ops(), (std::vector<std::string>{"Hit(4)"}));
  EXPECT_EQ(go->getComponent<test::CallRecorder>()->ops(), (std::vector<std::string>{"Done"}));
  // Plays the sequence a second time, so the single line counted below shows that the missing
  // target is not reported per playback.
  p->play();
  test::runFrames(world, 10, 0.05f);
  const std::string lines = log::takeCaptured();
  log::setCapture(false);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_NE(lines.find("'Ghost'"), std::string::npos) << lines;
  EXPECT_NE(lines.find("seq/arrive.json"), std::string::npos) << lines;
  Sequence::clearCache();
  assets::setRoots(assets::defaultRoots(""));
}

TEST(SequenceData, BadSequencesNameTheFileAndTheFault) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // Camera tracks may leave out "target", while a move track without one is refused. A stated
  // duration must reach the last key or marker, and a loop needs a length above 0, since a pass of
  // no length would never advance.
  const Case cases[] = {
      {R"({"tracks": [{"type": "spin", "target": "A", "keys": [{"time": 0}]}]})", "\"type\" must be"},
      {R"({"tracks": [{"type": "move", "keys": [{"time": 0}]}]})", "no \"target\""},
      {R"({"tracks": [{"type": "move", "target": "A", "keys": []}]})", "non-empty array"},
      {R"({"tracks": [{"type": "move", "target": "A", "keys": [{"time": -1}]}]})", "\"time\" must be"},
      {R"({"tracks": [{"type": "move", "target": "A", "keys": [{"time": 0, "position": [1]}]}]})", "2 or 3 numbers"},
      {R"({"tracks": [{"type": "move", "target": "A", "keys": [{"time": 0, "ease": "bounce"}]}]})", "\"ease\" must be"},
      {R"({"tracks": [{"type": "active", "target": "A", "keys": [{"time": 0}]}]})", "\"active\" must be"},
      {R"({"tracks": [{"type": "camera", "keys": [{"time": 0, "viewHeight": 0}]}]})", "above 0"},
      {R"({"markers": [{"time": 1}]})", "\"call\" must name"},
      {R"({"markers": [{"time": 1, "call": "X", "arg": [1]}]})", "a number or a string"},
      {R"({"duration": 1, "markers": [{"time": 2, "call": "X"}]})", "ends before the last key or marker"},
      {R"({"wrap": "loop"})", "needs a duration above 0"},
      {R"({"wrap": "bounce"})", "\"wrap\" must be"},
      {R"({"trakcs": []})", "unknown key \"trakcs\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      Sequence::fromJson(Json::parse(c.json), "seq/bad.json");
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find("seq/bad.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST(SequenceData, ExtremeNumbersAreRefusedNamingTheKeyAndTheField) {
  // 1e38 would still fit a float, so the limit for positions is tighter than the type's own range.
  // 4294967296 is 2^32 and would become 0 if cut to 32 bits, silently picking the first binding.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"tracks": [{"type": "move", "target": "A", "keys": [{"time": 1e300}]}]})", "\"time\" 1e+300 lies outside"},
      {R"({"tracks": [{"type": "move", "target": "A", "keys": [{"time": 0, "position": [1e38, 0]}]}]})",
       "\"position\""},
      {R"({"tracks": [{"type": "move", "target": "A", "keys": [{"time": 0, "position": [0, 0, -1e39]}]}]})",
       "\"position\""},
      {R"({"tracks": [{"type": "camera", "keys": [{"time": 0, "viewHeight": 1e300}]}]})", "\"viewHeight\""},
      {R"({"tracks": [{"type": "move", "target": 4294967296, "keys": [{"time": 0}]}]})", "\"target\""},
      {R"({"duration": 1e300})", "\"duration\""},
      {R"({"markers": [{"time": 1e300, "call": "X"}]})", "\"time\""},
  };
  for (const auto& [json, expected] : cases) {
    SCOPED_TRACE(json);
    try {
      Sequence::fromJson(Json::parse(json), "seq/extreme.json");
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find("seq/extreme.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace qb
