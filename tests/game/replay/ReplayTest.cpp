// Replays through the real program: every run of an autoplay session is recorded, and
// `replay last` / `replay FILE` plays each back to the same summary line and checksum; a damaged
// file or another build's is refused with one line naming it; the folder keeps the newest 200
// and the ones named to keep.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "game/GameRegistration.h"
#include "game/replay/BuildId.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/RunRecorder.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

// Runs the built program as a child process and compares its exit code, output and error text with
// what ReplayFile and RunRecorder read from the same folder. The Replays tests share one folder
// filled by a single recorded session, so they leave it as it is and put altered files in fresh
// temporary folders. One test hosts the engine inside the test process instead, and has to undo
// the process-wide state it sets. The pruning test needs neither program nor engine, only files
// with the right names.
struct Ran {
  int code = -1;
  std::string out, err;
};

// The pipe from popen carries standard output only, so standard error goes to a file of its own,
// read after pclose has waited for the program to finish. The arguments are pasted into a shell
// command unquoted, so paths in them must hold no spaces.
Ran run(const std::string& args) {
  const std::string errFile = qb::test::makeTempDir("replay-err") + "/err";
  const std::string cmd = std::string(QB_APP_EXE) + " " + args + " 2>" + errFile;
  Ran r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = pclose(p);
  // An end by signal has no exit code and becomes -1, so it cannot pass for the 1 that refusals
  // expect.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream e(errFile);
  std::stringstream ss;
  ss << e.rdbuf();
  r.err = ss.str();
  return r;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The program ends its line with a newline and the stored summary has none, so the two compare
// equal only after this.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// One autoplay session recorded once for the whole file: several runs (deaths, continues, a run
// cut short by the session's end).
class Replays : public testing::Test {
 protected:
  // Runs once before the first test of the suite. The tests below count on this session leaving at
  // least two replays, one of them ending in a death.
  static void SetUpTestSuite() {
    dir_ = new std::string(qb::test::makeTempDir("replays"));
    const Ran r = run("--headless --autoplay --seed 4 --seconds 200 --data-dir " + *dir_);
    ASSERT_EQ(r.code, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Static because the framework builds a new fixture object for each test, while the recorded
  // folder has to outlive them all.
  static std::string* dir_;
};
std::string* Replays::dir_ = nullptr;

TEST_F(Replays, EveryRunPlaysBackToItsSummaryLineAndChecksum) {
  const auto names = RunRecorder::listReplays(*dir_);
  // Stops the test here, as a loop over an empty list would check nothing.
  ASSERT_GE(names.size(), 2u) << "a session of several runs";
  // Taken before the first playback, to compare with the save after the last one.
  const std::string save = slurp(*dir_ + "/quillbarrow.quillbarrow");
  bool sawDeath = false;
  for (const std::string& name : names) {
    const std::string path = RunRecorder::folderOf(*dir_) + "/" + name;
    const ReplayFile f = ReplayFile::load(path);
    EXPECT_EQ(name, f.fileName());
    EXPECT_EQ(f.build, buildId());
    sawDeath = sawDeath || f.summary.find("ended=death") != std::string::npos;
    const Ran r = run("replay " + path + " --headless --data-dir " + *dir_);
    EXPECT_EQ(r.code, 0) << name << ": " << r.err;
    // The whole output is compared, so anything printed besides the summary line fails too.
    EXPECT_EQ(trimmed(r.out), f.summary) << name;
  }
  EXPECT_TRUE(sawDeath) << "a run that ended in a death and the way home";
  // `last` is the newest, and playing replays touched nothing of the player's folder.
  const Ran last = run("replay last --headless --data-dir " + *dir_);
  EXPECT_EQ(last.code, 0) << last.err;
  EXPECT_EQ(trimmed(last.out), ReplayFile::load(lastReplay(*dir_)).summary);
  EXPECT_EQ(slurp(*dir_ + "/quillbarrow.quillbarrow"), save);
  EXPECT_EQ(RunRecorder::listReplays(*dir_), names);
}

TEST_F(Replays, ADifferentResultIsSaidInOneLine) {
  // The recorded input with one stick push taken out: the run goes otherwise.
  const std::string path = RunRecorder::folderOf(*dir_) + "/" + RunRecorder::listReplays(*dir_).front();
  ReplayFile f = ReplayFile::load(path);
  // Cuts out one whole line. In "10 key down A\n20 stick move ..." the match is at 16, the newline
  // before it at 13, so the line starts at 14 and is erased through its own newline. Were the
  // match on the first line, rfind would give npos, and npos + 1 wraps to 0, the start of the
  // text.
  const size_t at = f.input.find(" stick move ");
  ASSERT_NE(at, std::string::npos);
  const size_t lineStart = f.input.rfind('\n', at) + 1;
  f.input.erase(lineStart, f.input.find('\n', at) + 1 - lineStart);
  const std::string changed = qb::test::makeTempDir("replay-changed") + "/changed.qbreplay";
  // Written out again by format(), the file is accepted by the loader, so the difference shows
  // only once the run has been played.
  std::ofstream(changed, std::ios::binary) << f.format();
  const Ran r = run("replay " + changed + " --headless --data-dir " + *dir_);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(changed + ": the replay's result differs"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(Replays, DamagedFilesAndOtherBuildsAreRefusedNamingTheFile) {
  const std::string good = slurp(RunRecorder::folderOf(*dir_) + "/" + RunRecorder::listReplays(*dir_).front());
  ReplayFile other = ReplayFile::parse(good, "good");
  other.build = "0.1-000000000000";
  std::string flipped = good;
  // Flips the lowest bit of one byte 40 past the newline before the input section. The size stays
  // the same, and the refusal expected is the check's own.
  flipped[flipped.find("\ninput ") + 40] ^= 1;
  // Each case pairs the bytes of a file with words its refusal must contain.
  const std::pair<std::string, std::string> cases[] = {
      {good.substr(0, good.size() / 2), "damaged"},
      {flipped, "the check does not match"},
      {"quillbarrow-replay 7\n", "version 7 is not read by this build"},
      {"not a replay\n", "not a replay file"},
      {"", "damaged"},
      {good + "more\n", "bytes after the check line"},
      {other.format(), "made by build 0.1-000000000000, this is build " + buildId()},
  };
  const std::string folder = qb::test::makeTempDir("replay-bad");
  int n = 0;
  for (const auto& [text, says] : cases) {
    const std::string path = folder + "/bad" + std::to_string(n++) + ".qbreplay";
    std::ofstream(path, std::ios::binary) << text;
    const Ran r = run("replay " + path + " --headless --data-dir " + *dir_);
    EXPECT_EQ(r.code, 1) << says;
    // rfind from position 0 can match only at the start, so this tests that the message begins
    // with the program's name and the path.
    EXPECT_EQ(r.err.rfind("quillbarrow: " + path + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // Bigger than any replay: refused before it is read.
  const std::string huge = folder + "/huge.qbreplay";
  // resize_file needs an existing file: the temporary stream creates it, and the comma then yields
  // its path. The size is one byte over the limit.
  std::filesystem::resize_file((std::ofstream(huge), huge), ReplayFile::kMaxFileBytes + 1);
  const Ran r = run("replay " + huge + " --headless --data-dir " + *dir_);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(huge), std::string::npos) << r.err;
  const Ran none = run("replay last --headless --data-dir " + qb::test::makeTempDir("replay-none"));
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("no replays in"), std::string::npos) << none.err;
}

// Watched from inside a running game (the records screen): the run plays to its recorded end
// on a scratch folder, the title comes back, and the player's save, preferences and replays are
// as they were.
TEST_F(Replays, WatchedInsideTheGameThePlayersFolderIsUntouched) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  registerGameComponents(qb::ComponentRegistry::global());
  const std::string folder = qb::test::makeTempDir("replay-player");
  qb::setPersistentDataPath(folder);
  qb::EngineOptions o;
  o.dataDir = folder;
  auto host = std::make_unique<qb::EngineHost>(o);
  ASSERT_TRUE(host->ok()) << host->error();
  qb::World& world = host->world();
  host->render().setDrawOnDemand(true);
  world.seed(11);
  world.sceneList().load();
  MyPlayerData d = SaveData::LoadState();
  d.numberOfdream(321);
  SaveData::SaveState(d);
  // Saves and preferences may still be waiting to be written. Without both waits the snapshots
  // below could hold older bytes.
  SaveData::waitForSaves();
  world.prefs()->setInt("stage", 3);
  qb::flushPendingFiles();
  const std::string save = slurp(SaveData::savePath()), prefs = slurp(world.prefs()->path());
  gameStarted(world);
  startRecordingRuns(world, 11);
  world.loadSceneNow(0);
  for (int i = 0; i < 30; ++i) world.tick(1.0f / 60.0f);

  const std::string replay = RunRecorder::folderOf(*dir_) + "/" + RunRecorder::listReplays(*dir_).front();
  std::string error;
  // A refused file must leave the game able to play the next one, which the same host does right
  // after.
  EXPECT_FALSE(playReplay(folder + "/none.qbreplay", &error));
  EXPECT_NE(error.find("none.qbreplay"), std::string::npos) << error;
  ASSERT_TRUE(playReplay(replay, &error)) << error;
  // At most 12000 frames, or 200 seconds at 60 a second, so a playback that never ends fails the
  // check below instead of hanging. Each tick takes the scripted frame time while there is one and
  // 1/60 second otherwise.
  for (int i = 0; i < 200 * 60 && replayPlaying(); ++i)
    world.tick(host->input().scriptedFrameSeconds().value_or(1.0f / 60.0f));
  EXPECT_FALSE(replayPlaying());
  for (int i = 0; i < 10; ++i) world.tick(1.0f / 60.0f);
  EXPECT_EQ(world.currentScene(), 0) << "back at the title";
  // The verdict is optional, so it must be present before it is read; an empty text means the
  // result matched.
  ASSERT_TRUE(RunRecorder::current()->verdict());
  EXPECT_EQ(*RunRecorder::current()->verdict(), "") << "the run played as recorded";
  EXPECT_EQ(RunRecorder::current()->lastSummary(), ReplayFile::load(replay).summary);
  EXPECT_EQ(qb::persistentDataPath(), folder);
  // Waits again, so that a late write by the playback would be seen in the comparisons.
  SaveData::waitForSaves();
  qb::flushPendingFiles();
  EXPECT_EQ(slurp(SaveData::savePath()), save);
  EXPECT_EQ(slurp(world.prefs()->path()), prefs);
  EXPECT_TRUE(RunRecorder::listReplays(folder).empty()) << "watching records no run of its own";
  // Recording stops while the world still exists. The data path is process-wide and is cleared
  // last, so that it does not carry over into other tests.
  stopRecordingRuns(world);
  host.reset();
  qb::setPersistentDataPath("");
}

TEST(ReplayFolder, KeepsTheNewestAndTheOnesNamedToKeep) {
  const std::string dir = qb::test::makeTempDir("replay-prune");
  std::filesystem::create_directories(RunRecorder::folderOf(dir));
  // Names sort as text in the order of i: 75 gives 2027-01-01T01-15-00Z-75, with 75 / 60 as the
  // hour and 75 % 60 as the minute.
  auto name = [](int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "2027-01-%02dT%02d-%02d-00Z-%d.qbreplay", 1 + i / 600, i / 60 % 10, i % 60, i);
    return std::string(buf);
  };
  // Files 0 to 209 when kKeep is 200. Their content is no replay, so listing and pruning have to
  // go by name alone.
  for (int i = 0; i < RunRecorder::kKeep + 10; ++i) std::ofstream(RunRecorder::folderOf(dir) + "/" + name(i)) << "x";
  std::ofstream(RunRecorder::folderOf(dir) + "/notes.txt") << "not a replay";
  // The keep list outlasts the call, so it is emptied again straight after pruning.
  setReplaysToKeep({name(3)});
  RunRecorder::prune(dir, RunRecorder::kKeep);
  setReplaysToKeep({});
  const auto left = RunRecorder::listReplays(dir);
  // Files 10 to 209 are the newest 200, and file 3 comes on top of them, which makes 201.
  ASSERT_EQ(left.size(), static_cast<size_t>(RunRecorder::kKeep) + 1);
  EXPECT_EQ(left.front(), name(3)) << "kept by name";
  EXPECT_EQ(left[1], name(10)) << "the oldest of the newest 200";
  EXPECT_EQ(left.back(), name(RunRecorder::kKeep + 9));
  EXPECT_TRUE(std::filesystem::exists(RunRecorder::folderOf(dir) + "/notes.txt"));
}

}  // namespace
}  // namespace game::test
