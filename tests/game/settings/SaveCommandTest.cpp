// "save show" and "save reset" on the folder they are given.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"
#include "game/settings/SaveCommand.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// What one run gave back. The tests below meet four codes: 0 for done, 1 for a save that could not
// be written, 2 for a folder in use and -1 for words that are no save command.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Calls the command inside the test process, with the words as the positional arguments and string
// streams in place of the terminal, so both outputs can be searched afterwards.
Outcome run(std::vector<std::string> words, const std::string& dataDir) {
  qb::AppConfig cfg;
  cfg.positional = std::move(words);
  std::ostringstream out, err;
  const int code = runSaveCommand(cfg, dataDir, out, err);
  return {code, out.str(), err.str()};
}

using qb::test::slurp;

TEST(SaveCommandTest, ShowPrintsTheStoredRecordAndResetWritesTheDefaults) {
  const std::string dir = qb::test::makeTempDir("savecmd");
  const std::string file = dir + "/quillbarrow.quillbarrow";

  // With no file in the folder the command still succeeds: it says so and prints the default
  // record, here checked by its QualSet of 0.8.
  Outcome shown = run({"save", "show"}, dir);
  EXPECT_EQ(shown.code, 0);
  EXPECT_NE(shown.out.find("no save file yet"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("QualSet: 0.8\n"), std::string::npos) << shown.out;
  EXPECT_FALSE(fs::exists(file)) << "show writes nothing";

  MyPlayerData d;
  d.MyItemSlot = {3, 0, 41};
  d.numberOfdream(77);
  d.passTutorial(true);
  // SaveState takes no folder and uses the process-wide path, so the path is set just for this
  // save. It is unset again before the next run, which therefore has to find the file through its
  // dataDir argument.
  qb::setPersistentDataPath(dir);
  SaveData::SaveState(d);
  // Saves are written behind the caller; without this wait the show below could look before the
  // file is there.
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
  shown = run({"save", "show"}, dir);
  EXPECT_EQ(shown.code, 0);
  for (const char* line : {"passTutorial: true\n", "MyItemSlot: 3, 0, 41\n", "NumberOfDream: 77\n", "AmVol: 0\n",
                           "is60FPS: true\n", "TempNumberOfDream: 0\n"})
    EXPECT_NE(shown.out.find(line), std::string::npos) << line << " in\n" << shown.out;

  const Outcome reset = run({"save", "reset"}, dir);
  EXPECT_EQ(reset.code, 0) << reset.err;
  // A reset file is compared as whole bytes with an encoded default record, so a field left over
  // from the 77 dreams or the three slots would show.
  EXPECT_EQ(slurp(file), SaveData::encode(MyPlayerData()));
  EXPECT_NE(run({"save", "show"}, dir).out.find("NumberOfDream: 0\n"), std::string::npos);
}

// "save show" may run beside a game on the same folder: whatever it finds, it changes nothing.
TEST(SaveCommandTest, ShowTellsWhatItFoundAndLeavesTheFolderAsItWas) {
  // What stands at the save path: a short text file, a directory, a named pipe, or a link to a
  // device that can be read without end.
  enum Kind { Damaged, Folder, Fifo, DevZero };
  struct Case {
    const char* what;
    Kind kind;
    bool backup;
    const char* said;
    const char* notice;  // what the player will be told at the game's next start
  };
  // The first reason can be checked by hand: "not a save" is 10 characters, while a record is 314
  // bytes. The notice changes with the backup column: restored where there is one, a fresh start
  // where there is none.
  const Case cases[] = {
      {"damaged, no backup", Damaged, false, "damaged (it is 10 bytes long, not 314) and there is no good backup",
       "notice: Your save could not be read; you start afresh; the damaged file is kept as "
       "quillbarrow.quillbarrow.bad."},
      {"damaged, with a backup", Damaged, true, "this is the backup",
       "notice: Your save could not be read; it was set aside and the backup restored."},
      {"a folder as the save", Folder, true, "damaged (it is a folder, not a regular file)", "the backup restored"},
      {"a FIFO as the save", Fifo, true, "damaged (it is a FIFO, not a regular file)", "the backup restored"},
      {"/dev/zero as the save", DevZero, false, "damaged (it is a character device, not a regular file)",
       "you start afresh"},
  };
  for (const Case& c : cases) {
    const std::string dir = qb::test::makeTempDir("savecmd-show");
    const std::string file = dir + "/quillbarrow.quillbarrow";
    switch (c.kind) {
      case Damaged: std::ofstream(file) << "not a save"; break;
      case Folder: fs::create_directory(file); break;
      case Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); break;
      case DevZero: fs::create_symlink("/dev/zero", file); break;
    }
    if (c.backup) std::ofstream(file + ".backup", std::ios::binary) << SaveData::encode(MyPlayerData());
    // A temporary such as a running game leaves for a moment while it saves. A show that tidied it
    // away would make that game's save fail, so it must be in the listing afterwards too.
    std::ofstream(dir + "/.quillbarrow.quillbarrow.tmp-abc123") << "a game's save in flight";
    std::vector<std::string> before;
    for (auto& e : fs::directory_iterator(dir)) before.push_back(e.path().filename().string());
    // A directory iterator gives names in no set order, so both listings are sorted before they
    // are compared.
    std::sort(before.begin(), before.end());

    const Outcome shown = run({"save", "show"}, dir);
    EXPECT_EQ(shown.code, 0) << c.what;
    EXPECT_NE(shown.out.find(c.said), std::string::npos) << c.what << ":\n" << shown.out;
    EXPECT_NE(shown.out.find(c.notice), std::string::npos) << c.what << ":\n" << shown.out;
    std::vector<std::string> after;
    for (auto& e : fs::directory_iterator(dir)) after.push_back(e.path().filename().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << c.what << ": nothing set aside, restored, written or removed";
    // The content is read back for the plain file alone: opening a FIFO to read waits for a
    // writer, and /dev/zero has no end.
    if (c.kind == Damaged) {
      EXPECT_EQ(slurp(file), "not a save") << c.what;
    }
  }
}

TEST(SaveCommandTest, ResetRefusesAFolderAGameHoldsAndReportsOneThatCannotBeWritten) {
  const std::string dir = qb::test::makeTempDir("savecmd-busy");
  std::ofstream(dir + "/quillbarrow.quillbarrow") << "the game's own";
  qb::DataFolderLock game;
  // The lock is held by this same process through another object, and the command must still see
  // the folder as taken.
  ASSERT_EQ(game.take(dir), qb::DataFolderLock::Result::Held);
  const Outcome busy = run({"save", "reset"}, dir);
  EXPECT_EQ(busy.code, 2);
  EXPECT_NE(busy.err.find("another copy of the game is using the data folder " + dir), std::string::npos) << busy.err;
  EXPECT_EQ(slurp(dir + "/quillbarrow.quillbarrow"), "the game's own");
  // The same command on the same folder succeeds once the lock is gone, so the refusal above came
  // from the lock and not from the file's odd content.
  game.release();
  EXPECT_EQ(run({"save", "reset"}, dir).code, 0);

  // A folder that does not exist yet is made, as the game makes it.
  const Outcome fresh = run({"save", "reset"}, dir + "/no/such/folder");
  EXPECT_EQ(fresh.code, 0) << fresh.err;
  EXPECT_TRUE(fs::exists(dir + "/no/such/folder/quillbarrow.quillbarrow"));
  // One that cannot be made (a file stands in its way) is reported.
  std::ofstream(dir + "/plain") << "a file";
  // A directory cannot be made under a regular file. The code is 1 here, apart from the 2 of a
  // busy folder, and the message names the path.
  const Outcome reset = run({"save", "reset"}, dir + "/plain/folder");
  EXPECT_EQ(reset.code, 1);
  EXPECT_NE(reset.err.find(dir + "/plain/folder"), std::string::npos) << reset.err;
  // The failure notice is process-wide; it is taken here so that it does not reach a later test in
  // the same run.
  SaveData::takeSaveFailedNotice();
}

TEST(SaveCommandTest, OtherWordsAreNotASaveCommand) {
  const std::string dir = qb::test::makeTempDir("savecmd-other");
  // The words must match in number, order and letter case: one word too few, one too many, the two
  // swapped, and capitals are each turned down.
  const std::vector<std::vector<std::string>> others = {
      {}, {"save"}, {"save", "load"}, {"show"}, {"load", "show"}, {"save", "show", "now"}, {"Save", "Reset"}};
  for (const auto& words : others) {
    const Outcome r = run(words, dir);
    // -1 leaves the words to the caller as not being a save command, so nothing is printed to the
    // output and the folder stays empty.
    EXPECT_EQ(r.code, -1) << testing::PrintToString(words);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace game
