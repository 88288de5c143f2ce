// The program as a whole: a headless run, bad data stopping it with one line, and the engine
// host that scene tests build on.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "engine/app/App.h"
#include "engine/app/EngineHost.h"
#include "engine/app/RunStats.h"
#include "engine/core/Assets.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

using qb::test::slurp;

// Starts the whole program inside the test process through runApp(), with a fresh asset folder and
// data folder for each test. Tests first rewrite a scene or fill in GameHooks, then call run() and
// judge the result by its exit code, the log and pictures left in the data folder, and the text on
// stderr. One test forks a child that holds the data folder, to stand for a second running game.
// The last builds an EngineHost directly and steps its world without runApp().
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets_ = test::makeTempDir("app-assets");
    data_ = test::makeTempDir("app-data");
    std::filesystem::create_directories(assets_ + "/scenes");
    // Builds build.json by hand: seven empty scenes, s0 to s6, with a comma before each name but
    // the first. Tests replace one of these files before they run the program.
    std::string list = "{\"scenes\": [";
    for (int i = 0; i < 7; ++i) {
      list += std::string(i ? "," : "") + "\"scenes/s" + std::to_string(i) + ".json\"";
      write("scenes/s" + std::to_string(i) + ".json", R"({"objects": []})");
    }
    write("scenes/build.json", list + "]}");
  }
  // A run sets the process-wide asset roots to the temporary folder, so they are put back for the
  // tests that follow.
  void TearDown() override { assets::setRoots(assets::defaultRoots("")); }
  // Replaces a file of the same name, and the temporary stream closes it before the program reads
  // it.
  void write(const std::string& rel, const std::string& text) { std::ofstream(assets_ + "/" + rel) << text; }
  int run(std::vector<std::string> extra, const GameHooks& hooks = GameHooks{}) {
    std::vector<std::string> args = {"quillbarrow", "--headless", "--assets", assets_, "--data-dir", data_};
    args.insert(args.end(), extra.begin(), extra.end());
    // The pointers refer to the strings in args, so args must not change from here until runApp()
    // returns.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    return runApp(static_cast<int>(argv.size()), argv.data(), hooks);
  }
  std::string assets_, data_;
};

TEST_F(AppTest, HeadlessRunStopsAfterItsFramesAndWritesTheScreenshot) {
  // The scenes from SetUp are empty; this one gets a camera for the screenshot.
  write("scenes/s2.json", R"({"objects": [{"name": "Cam", "components": [{"type": "Camera"}]}]})");
  const std::string shot = data_ + "/shot.png";
  EXPECT_EQ(run({"--scene", "2", "--frames", "12", "--seed", "5", "--screenshot", shot}), 0);
  EXPECT_TRUE(std::filesystem::exists(shot));
  const std::string log = slurp(data_ + "/quillbarrow.log");
  EXPECT_NE(log.find("seed 5"), std::string::npos);
  EXPECT_NE(log.find("after 12 frames"), std::string::npos) << log;
}

// Headless runs draw only the frames looked at; a run that stops sooner than planned (here the
// game quits after frame 7 of 100 and asks for exit 3, as a stuck bot does) must still leave
// the picture of its last frame, the same as a run planned to end there, and keep its code.
TEST_F(AppTest, ARunThatStopsEarlyStillLeavesItsLastFrameAndItsExitCode) {
  write("scenes/s2.json",
        R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "background": [0.2, 0.4, 0.6, 1]}]}]})");
  const std::string planned = data_ + "/planned.png", early = data_ + "/early.png";
  EXPECT_EQ(run({"--scene", "2", "--frames", "7", "--screenshot", planned}), 0);
  GameHooks hooks;
  hooks.configured = [](World& w, const AppConfig&, std::uint64_t) {
    w.afterFrame = [](World& world) {
      if (world.time().frameCount == 7) world.quit();
    };
  };
  hooks.stopping = [](World&) { return 3; };
  EXPECT_EQ(run({"--scene", "2", "--frames", "100", "--screenshot", early}, hooks), 3);
  ASSERT_TRUE(std::filesystem::exists(early));
  EXPECT_EQ(slurp(early), slurp(planned));
}

TEST_F(AppTest, BadSceneDataStopsTheRunWithOneLineNamingFileObjectAndField) {
  // FlipX is given a number where the field does not take one. No --scene is passed below, so the
  // run starts with s0, the first scene in the list.
  write("scenes/s0.json", R"({"objects": [{"name": "Hero", "components": [{"type": "SpriteRenderer", "flipX": 3}]}]})");
  EXPECT_NE(run({"--frames", "3"}), 0);
  const std::string log = slurp(data_ + "/quillbarrow.log");
  EXPECT_NE(log.find("scenes/s0.json: object 'Hero': component 'SpriteRenderer': field 'flipX'"), std::string::npos)
      << log;
}

TEST_F(AppTest, AMissingRequiredAssetStopsTheStartNamingTheFile) {
  write("scenes/needed.json", "{}");
  GameHooks hooks;
  hooks.requiredAssets = [] {
    return std::vector<std::string>{"scenes/needed.json", "atlases/gone.png", "sounds/gone.wav"};
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--frames", "3"}, hooks), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("quillbarrow: the required asset atlases/gone.png is missing (and 1 more); searched " + assets_),
            std::string::npos)
      << said;
  hooks.requiredAssets = [] { return std::vector<std::string>{"scenes/needed.json"}; };
  EXPECT_EQ(run({"--frames", "3"}, hooks), 0);
}

// Output the run cannot write is refused before the first frame, with one line saying why.
TEST_F(AppTest, OutputFilesThatCannotBeWrittenAreRefusedAtTheStart) {
  std::filesystem::create_directories(data_ + "/a-folder");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--record-input", data_ + "/no/such/folder/run.input"},
       "--record-input " + data_ + "/no/such/folder/run.input: "},
      {{"--record-input", data_ + "/a-folder"}, "--record-input " + data_ + "/a-folder: "},
      {{"--screenshot", data_ + "/no/such/folder/shot.png"}, "does not exist or cannot be written"},
      {{"--screenshot", data_ + "/a-folder"}, "that is a folder"},
  };
  for (const auto& [options, says] : cases) {
    std::vector<std::string> args = {"--frames", "100000"};
    args.insert(args.end(), options.begin(), options.end());
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(args), 1) << says;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(says), std::string::npos) << said;
    const std::string log = slurp(data_ + "/quillbarrow.log");
    EXPECT_EQ(log.find("stopping after"), std::string::npos) << "refused before any frame ran: " << says;
  }
}

TEST_F(AppTest, BadOptionsAreRefused) {
  EXPECT_EQ(run({"--frames", "0"}), 2);
  EXPECT_EQ(run({"--wat"}), 2);
  EXPECT_EQ(run({"save", "show"}), 2) << "no game hook handles it here";
  EXPECT_EQ(run({"--screenshot", "--frames", "3"}), 2) << "an option is never taken as a value";
  EXPECT_FALSE(std::filesystem::exists("--frames"));
  EXPECT_EQ(run({"--assets", data_ + "/missing"}), 2);
}

// One game per data folder: the second says so and leaves the first one's files alone; the
// folder is free again the moment the first is killed.
TEST_F(AppTest, ASecondGameOnTheSameFolderIsRefusedUntilTheFirstEnds) {
  const std::string inFlight = data_ + "/.quillbarrow.quillbarrow.tmp-Xy12ab";
  std::ofstream(inFlight) << "the first game's save, being written";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    DataFolderLock lock;
    const char ok = lock.take(data_) == DataFolderLock::Result::Held ? 1 : 0;
    if (::write(ready[1], &ok, 1) != 1) _exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, 1);
  // Whatever the first game keeps in the folder may be removed under it (a lock file was, once):
  // the folder stays taken.
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (e.path() != inFlight) std::filesystem::remove_all(e.path());
  DataFolderLock meanwhile;
  EXPECT_EQ(meanwhile.take(data_), DataFolderLock::Result::Busy) << "its files deleted, the folder is still held";

  testing::internal::CaptureStderr();
  const int second = run({"--frames", "3"});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(second, 2);
  EXPECT_EQ(said, "quillbarrow: another copy of the game is using the data folder " + data_ + "\n");
  EXPECT_TRUE(std::filesystem::exists(inFlight)) << "the first game's temporary is not touched";
  EXPECT_FALSE(std::filesystem::exists(data_ + "/quillbarrow.log")) << "nor is a log opened";

  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  EXPECT_EQ(run({"--frames", "3"}), 0);
  EXPECT_FALSE(std::filesystem::exists(inFlight)) << "the holder of the folder clears what a killed run left";
  DataFolderLock after;
  EXPECT_EQ(after.take(data_), DataFolderLock::Result::Held) << "a finished game lets the folder go";
}

// The run's frame statistics fit in a fixed amount of memory; their percentiles stay within 1 %.
TEST(RunStatsTest, PercentilesOfABoundedSampleStayWithinOnePercent) {
  TimeSample s;
  for (int i = 1; i <= 100000; ++i) s.add(i * 1e-6);  // 1 us to 100 ms, evenly
  EXPECT_EQ(s.size(), 100000u);
  EXPECT_NEAR(s.quantile(0.50), 0.050, 0.050 * 0.01);
  EXPECT_NEAR(s.quantile(0.99), 0.099, 0.099 * 0.01);
  EXPECT_DOUBLE_EQ(s.max(), 0.1);
  EXPECT_NEAR(s.sum(), 100000.0 * 100001.0 / 2.0 * 1e-6, 1e-6);
  TimeSample one;
  one.add(0.004);
  EXPECT_NEAR(one.quantile(0.5), 0.004, 0.004 * 0.01) << "a single value is its own median";
  EXPECT_EQ(TimeSample().quantile(0.5), 0.0);
}

TEST(EngineHostTest, HeadlessHostDrawsAScene) {
  // Comes before the host is made, so that the engine's component types are known when its world
  // is filled.
  EngineHost::registerEngineComponents();
  EngineOptions o;
  o.dataDir = test::makeTempDir("host");
  EngineHost host(o);
  // The constructor reports failure through ok() and error(), so this has to pass before the world
  // is used.
  ASSERT_TRUE(host.ok()) << host.error();
  World& w = host.world();
  GameObject& cam = w.createObject("cam");
  cam.addComponent<Camera>();
  test::runFrames(w, 3);
  EXPECT_GT(host.render().screenSize().x, 0.0f);
  EXPECT_EQ(World::current(), &w);
}

}  // namespace
}  // namespace qb
