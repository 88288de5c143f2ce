// The animation state machine over frames: transitions on parameters, triggers and exit times,
// the frames it shows, the events its clips fire, and the messages bad controllers get.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/RegisterAnim.h"
#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

// Drives one Animator in a small world with fixed frame lengths and checks the state, the shown
// sprite and the recorded calls. The fixture tests start from one hero controller, set on an
// object that also carries a sprite renderer and a call recorder, so effects are read from
// neighbouring components. The later tests hand broken documents to the parser, expecting a
// DataError that names file and fault, and load controllers through object templates. Log capture,
// asset roots and the controller cache outlive a test, so a test that changes them restores or
// clears them at its end.
constexpr float kFrame = 0.05f;

const char* kHero = R"({
  "parameters": { "move": "bool", "hurt": "trigger", "attack": "trigger", "state": "int",
                  "speedATK": { "type": "float", "default": 1 } },
  "clips": {
    "idle":  { "sprite": "hero/idle", "count": 2, "frameTime": 0.5, "loop": true },
    "run":   { "frames": ["hero/run:0", { "sprite": "hero/run:1", "time": 0.2 }, "hero/run:2"],
               "frameTime": 0.1, "loop": true, "events": [ { "frame": 1, "call": "Footstep" } ] },
    "swing": { "sprite": "hero/swing", "count": 3, "frameTime": 0.1,
               "events": [ { "time": 0, "call": "Say", "arg": "go" }, { "time": 0.15, "call": "Hit", "arg": 2 } ] },
    "hurt":  { "frames": ["hero/hurt"], "frameTime": 0.25 }
  },
  "entry": "idle",
  "states": {
    "idle":  { "clip": "idle", "transitions": [ { "to": "run", "when": ["move"] },
                                                { "to": "swing", "when": ["attack"] } ] },
    "run":   { "clip": "run", "transitions": [ { "to": "idle", "when": "!move" } ] },
    "swing": { "clip": "swing", "speedParameter": "speedATK", "transitions": [ { "to": "idle", "exitTime": 1 } ] },
    "hurt":  { "clip": "hurt", "transitions": [ { "to": "idle", "exitTime": 1 } ] },
    "dead":  { "clip": "idle" }
  },
  "anyState": [ { "to": "hurt", "when": ["hurt"] }, { "to": "dead", "when": ["state == 10"] } ]
})";

class AnimatorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerAnimComponents(ComponentRegistry::global());
    SpriteRenderer::registerClass(ComponentRegistry::global());
    test::CallRecorder::registerClass();
  }
  void SetUp() override {
    GameObject& go = world.createObject("Hero");
    sprite = &go.addComponent<SpriteRenderer>();
    recorder = &go.addComponent<test::CallRecorder>();
    anim = &go.addComponent<Animator>();
    anim->setController(AnimatorController::fromJson(Json::parse(kHero), "hero.json"));
  }
  // The sprite's name leaves out the atlas part, so the frame "hero/run:1" reads as "run:1" here.
  std::string shown() const { return sprite->sprite().name() + ":" + std::to_string(sprite->sprite().frame()); }
  void frames(int n) { test::runFrames(world, n, kFrame); }

  World world;
  SpriteRenderer* sprite = nullptr;
  test::CallRecorder* recorder = nullptr;
  Animator* anim = nullptr;
};

// The steps share one animator, and each builds on the state, parameters and waiting triggers left
// by the one before, so none can be moved or dropped alone.
TEST_F(AnimatorTest, TransitionsAndTriggersOverFrames) {
  struct Step {
    const char* what;
    std::function<void(Animator&)> act;
    int frames;
    const char* state;
  };
  auto nothing = [](Animator&) {};
  // The frame that enters a state leaves its time at 0. Swing (0.3 s) therefore holds for 5 more
  // frames of 0.05 s and leaves on the 6th, and hurt (0.25 s) holds for 4 and leaves on the 5th.
  // The frame that returns from run to idle does not also take the waiting attack trigger; swing
  // follows one frame later.
  const Step steps[] = {
      {"starts in the entry state", nothing, 1, "idle"},
      {"a bool condition", [](Animator& a) { a.setBool("move", true); }, 1, "run"},
      {"a trigger no transition of this state tests waits", [](Animator& a) { a.setTrigger("attack"); }, 3, "run"},
      {"the negated bool", [](Animator& a) { a.setBool("move", false); }, 1, "idle"},
      {"the waiting trigger fires from the next state", nothing, 1, "swing"},
      {"the clip plays to its exit time", nothing, 5, "swing"},
      {"exit time 1: one full pass (0.3 s)", nothing, 1, "idle"},
      {"any-state trigger", [](Animator& a) { a.setTrigger("hurt"); }, 1, "hurt"},
      {"the consumed trigger does not restart it", nothing, 4, "hurt"},
      {"and it leaves at its exit time", nothing, 1, "idle"},
      {"a reset trigger never fires",
       [](Animator& a) {
         // Both calls come before a frame runs, so no transition sees the trigger; without the
         // reset the next frame would enter swing.
         a.setTrigger("attack");
         a.resetTrigger("attack");
       },
       2, "idle"},
      {"an int comparison from any state", [](Animator& a) { a.setInteger("state", 10); }, 1, "dead"},
      {"which does not restart its own target", nothing, 3, "dead"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(*anim);
    frames(s.frames);
    EXPECT_EQ(anim->currentState(), s.state);
  }
  EXPECT_FALSE(anim->getTrigger("attack"));
  EXPECT_FALSE(anim->getTrigger("hurt"));
  EXPECT_NEAR(anim->stateTime(), 3 * kFrame, 1e-6);  // in "dead" since three frames, never re-entered
}

TEST_F(AnimatorTest, ShowsFramesByTheirTimesAndTheSpeedParameter) {
  frames(1);
  EXPECT_EQ(shown(), "idle:0");
  anim->setBool("move", true);
  std::vector<std::string> seen;
  // The first pass enters run at time 0, so pass i shows clip time i × 0.05 s: i = 2 is 0.1 s and
  // switches to run:1, i = 6 is 0.3 s and gives run:2, and i = 8 is 0.4 s, where the loop wraps to
  // run:0.
  for (int i = 0; i < 10; ++i) {
    frames(1);
    seen.push_back(shown());
  }
  // run: 0.1 s, 0.2 s, 0.1 s, looping; one frame is 0.05 s
  const std::vector<std::string> run = {"run:0", "run:0", "run:1", "run:1", "run:1",
                                        "run:1", "run:2", "run:2", "run:0", "run:0"};
  EXPECT_EQ(seen, run);

  anim->setFloat("speedATK", 2.0f);
  // Switches at once, with no update needed and although run has no transition to swing.
  anim->play("swing");
  EXPECT_EQ(shown(), "swing:0");
  seen.clear();
  // The "move" parameter is still true, yet the third frame ends in idle and not in run: the
  // transitions of a state just entered wait for the next frame.
  for (int i = 0; i < 3; ++i) {
    frames(1);
    seen.push_back(anim->currentState() + " " + shown());
  }
  // Twice as fast: 0.1 s of clip a frame; at one full pass the exit time takes it home.
  EXPECT_EQ(seen, (std::vector<std::string>{"swing swing:1", "swing swing:2", "idle idle:0"}));
}

TEST_F(AnimatorTest, ClipEventsFireOncePerPassWhateverTheFrameLength) {
  struct Case {
    const char* what;
    float frame;
    int count;
  };
  // Each case covers both events but cuts the time differently: 30 × 0.01 s is the full 0.3 s, one
  // 0.2 s frame passes 0.15 s, and one 0.3 s frame also reaches the exit time, where the events
  // must still fire.
  const Case cases[] = {
      {"short frames", 0.01f, 30}, {"one frame spans both events", 0.2f, 1}, {"one long frame", 0.3f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder->calls.clear();
    // Restarts the clip even if swing is still the current state, as it is after the 0.2 s case,
    // which stops short of the exit time.
    anim->play("swing");  // events at 0 ("Say") and 0.15 s ("Hit", 2); the clip lasts 0.3 s
    test::runFrames(world, c.count, c.frame);
    EXPECT_EQ(recorder->ops(), (std::vector<std::string>{"Say(go)", "Hit(2)"}));
  }

  // A looping clip fires its event on every pass, also when a frame wraps it.
  recorder->calls.clear();
  // Without this, run would leave for idle through its "!move" transition and the loop would not
  // be tested.
  anim->setBool("move", true);
  anim->play("run");  // "Footstep" at 0.1 s of a 0.4 s loop
  test::runFrames(world, 1, 0.05f);
  test::runFrames(world, 1, 0.9f);  // to 0.95 s: passes 0.1, 0.5 and 0.9
  // Ends at 1.05 s, and the event is next due at 1.3 s, so the count stays at 3.
  test::runFrames(world, 1, 0.1f);
  EXPECT_EQ(recorder->calls.size(), 3u);
}

// Each pass makes four bad calls with three names. Setting and reading 'jmup' share one line, so
// three passes log 3 lines, not 12.
TEST_F(AnimatorTest, UnknownNamesAreLoggedOnceAndIgnored) {
  log::setCapture(true);
  log::takeCaptured();
  for (int i = 0; i < 3; ++i) {
    anim->setBool("jmup", true);
    anim->setTrigger("move");  // a bool, not a trigger
    EXPECT_FALSE(anim->getBool("jmup"));
    EXPECT_EQ(anim->getInteger("nothing"), 0);
  }
  frames(2);
  const std::string lines = log::takeCaptured();
  log::setCapture(false);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;
  EXPECT_NE(lines.find("'jmup'"), std::string::npos);
  EXPECT_NE(lines.find("'move' is a bool, not a trigger"), std::string::npos) << lines;
  EXPECT_NE(lines.find("'nothing'"), std::string::npos);
  EXPECT_EQ(anim->currentState(), "idle");
  EXPECT_FALSE(anim->getBool("move"));
}

TEST_F(AnimatorTest, AnEventNoComponentHandlesIsLoggedOnce) {
  // A controller with a single state may leave out "entry"; the table of bad controllers shows
  // that two states without it are refused.
  auto ctl = AnimatorController::fromJson(Json::parse(R"({
    "clips": { "blink": { "frames": ["hero/eye"], "frameTime": 0.1, "loop": true,
                          "events": [ { "time": 0.05, "call": "NoSuchOp" } ] } },
    "states": { "blink": { "clip": "blink" } } })"),
                                          "blink.json");
  anim->setController(ctl);
  log::setCapture(true);
  log::takeCaptured();
  // Ten frames are 0.5 s of a 0.1 s loop, so the event comes round several times for the one line
  // expected.
  frames(10);
  const std::string lines = log::takeCaptured();
  log::setCapture(false);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_NE(lines.find("NoSuchOp"), std::string::npos);
  EXPECT_NE(lines.find("blink.json"), std::string::npos);
}

TEST(AnimatorControllerFile, BadControllersNameTheFileAndTheFault) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // The expected texts are fragments of the parser's messages, so rewording a message means
  // changing them here. Two rules are easy to miss: an int parameter needs a comparison with a
  // whole number and cannot stand alone as a condition, and a trigger can be tested only for being
  // set.
  const Case cases[] = {
      {R"({"states": {}})", "no states"},
      {R"({"states": {"a": {}, "b": {}}})", "\"entry\""},
      {R"({"parameters": {"x": "string"}, "states": {"a": {}}})", "unknown type \"string\""},
      {R"({"states": {"a": {"clip": "nope"}}})", "unknown clip 'nope'"},
      {R"({"clips": {"c": {"frames": ["hero/a"]}}, "states": {"a": {"clip": "c"}}})", "need \"frameTime\""},
      {R"({"clips": {"c": {"frames": ["noslash"], "frameTime": 0.1}}, "states": {"a": {}}})", "atlas/name"},
      {R"({"clips": {"c": {"frames": [], "frameTime": 0.1}}, "states": {"a": {}}})", "would last no time"},
      {R"({"clips": {"c": {"frames": ["h/a"], "frameTime": 0.1, "events": [{"time": 0.5, "call": "X"}]}}, "states": {"a": {}}})",
       "outside the clip"},
      {R"({"states": {"a": {"transitions": [{"to": "b", "when": ["go"]}]}}})", "unknown state 'b'"},
      {R"({"states": {"a": {"transitions": [{"to": "a", "when": ["go"]}]}}})", "unknown parameter 'go'"},
      {R"({"parameters": {"n": "int"}, "states": {"a": {"transitions": [{"to": "a", "when": "n"}]}}})",
       "needs a comparison"},
      {R"({"parameters": {"n": "int"}, "states": {"a": {"transitions": [{"to": "a", "when": "n == 1.5"}]}}})",
       "whole numbers"},
      {R"({"parameters": {"t": "trigger"}, "states": {"a": {"transitions": [{"to": "a", "when": "!t"}]}}})",
       "cannot be tested for being unset"},
      {R"({"states": {"a": {"transitions": [{"to": "a"}]}}})", "needs \"when\" or \"exitTime\""},
      {R"({"states": {"a": {"spede": 2}}})", "unknown key \"spede\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      AnimatorController::fromJson(Json::parse(c.json), "controllers/bad.json");
      // Reached only if the parser did not throw; it records the failure and lets the remaining
      // cases run.
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("controllers/bad.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
  }
}

// Numbers no clip can use: each refused, none allocating frames without bound.
TEST(AnimatorControllerFile, ExtremeNumbersAreRefusedNamingTheClipAndTheField) {
  auto clip = [](const std::string& fields) {
    return R"({"clips": {"c": {)" + fields + R"(}}, "states": {"a": {"clip": "c"}}})";
  };
  // 4294967297 is 2^32 + 1 and would turn into 1 if cut to 32 bits, so the range has to be checked
  // before narrowing. 2147483000 and 1000 are each fine alone, but together they pass 2147483647,
  // the largest 32-bit int. 1e39 fits a double but not a float.
  const std::pair<std::string, const char*> cases[] = {
      {clip(R"("sprite": "h/a", "count": 2147483647, "frameTime": 0.1)"), "\"count\" 2.14748e+09 lies outside"},
      {clip(R"("sprite": "h/a", "count": 4294967297, "frameTime": 0.1)"), "\"count\""},
      {clip(R"("sprite": "h/a", "count": -1, "frameTime": 0.1)"), "\"count\""},
      {clip(R"("sprite": "h/a:2147483000", "count": 1000, "frameTime": 0.1)"), "runs past the last frame number"},
      {clip(R"("sprite": "h/a", "count": 2, "frameTime": 1e300)"), "\"frameTime\""},
      {clip(R"("frames": [{"sprite": "h/a", "time": 1e300}])"), "\"time\""},
      {clip(R"("length": 1e300)"), "\"length\""},
      {R"({"clips": {"c": {"length": 1}}, "states": {"a": {"clip": "c", "speed": 1e39}}})", "\"speed\""},
      {R"({"clips": {"c": {"length": 1}}, "states": {"a": {"clip": "c", "transitions": [{"to": "a", "exitTime": 1e300}]}}})",
       "\"exitTime\""},
      {R"({"parameters": {"f": {"type": "float", "default": 1e39}}, "states": {"a": {}}})", "\"default\""},
      {R"({"parameters": {"n": {"type": "int", "default": 4294967297}}, "states": {"a": {}}})", "\"default\""},
  };
  for (const auto& [json, expected] : cases) {
    SCOPED_TRACE(json);
    try {
      AnimatorController::fromJson(Json::parse(json), "controllers/extreme.json");
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("controllers/extreme.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(expected), std::string::npos) << msg;
    }
  }
}

TEST(AnimatorControllerFile, TemplatesNameTheirControllerByPath) {
  const std::string dir = test::makeTempDir("anim");
  assets::setRoots({dir});
  // The cache outlives a test, so a controller kept under the same path could otherwise stand in
  // for the file written below.
  AnimatorController::clearCache();
  std::filesystem::create_directories(dir + "/anim");
  std::ofstream(dir + "/anim/hero.json") << kHero;
  std::ofstream(dir + "/anim/broken.json") << R"({"states": {"a": {"clip": "gone"}}})";
  // This test has no fixture, so it registers the classes itself and can also run alone.
  registerAnimComponents(ComponentRegistry::global());
  SpriteRenderer::registerClass(ComponentRegistry::global());
  World world;
  GameObject* go = world.createFromNode(Json::parse(R"({"name": "Hero", "components": [
      {"type": "SpriteRenderer"}, {"type": "Animator", "controller": "anim/hero.json"}]})"),
                                        "scene");
  ASSERT_NE(go, nullptr);
  // No frame has run yet: creating the object already loads the controller and enters its entry
  // state.
  EXPECT_EQ(go->getComponent<Animator>()->currentState(), "idle");
  EXPECT_EQ(go->getComponent<SpriteRenderer>()->sprite().name(), "idle");  // shown from creation on
  try {
    world.createFromNode(Json::parse(R"({"name": "Bad", "components": [
        {"type": "Animator", "controller": "anim/broken.json"}]})"),
                         "scene");
    ADD_FAILURE() << "accepted";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("anim/broken.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("unknown clip 'gone'"), std::string::npos) << e.what();
  }
  // Roots and cache are shared by the whole process; left as they are, later tests would look in
  // this temporary folder.
  AnimatorController::clearCache();
  assets::setRoots(assets::defaultRoots(""));
}

}  // namespace
}  // namespace qb
