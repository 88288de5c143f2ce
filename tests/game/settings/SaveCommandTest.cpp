// "save show" and "save reset" on the folder they are given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/DataFolder.h"
#include "game/settings/SaveCommand.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome run(std::vector<std::string> words, const std::string& dataDir) {
  qb::AppConfig cfg;
  cfg.positional = std::move(words);
  std::ostringstream out, err;
  const int code = runSaveCommand(cfg, dataDir, out, err);
  return {code, out.str(), err.str()};
}

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SaveCommandTest, ShowPrintsTheStoredRecordAndResetWritesTheDefaults) {
  const std::string dir = qb::test::makeTempDir("savecmd");
  const std::string file = dir + "/quillbarrow.quillbarrow";

  Outcome shown = run({"save", "show"}, dir);
  EXPECT_EQ(shown.code, 0);
  EXPECT_NE(shown.out.find("no save file yet"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("QualSet: 0.8\n"), std::string::npos) << shown.out;
  EXPECT_FALSE(fs::exists(file)) << "show writes nothing";

  MyPlayerData d;
  d.MyItemSlot = {3, 0, 41};
  d.numberOfdream(77);
  d.passTutorial(true);
  qb::setPersistentDataPath(dir);
  SaveData::SaveState(d);
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
  shown = run({"save", "show"}, dir);
  EXPECT_EQ(shown.code, 0);
  for (const char* line : {"passTutorial: true\n", "MyItemSlot: 3, 0, 41\n", "NumberOfDream: 77\n", "AmVol: 0\n",
                           "is60FPS: true\n", "TempNumberOfDream: 0\n"})
    EXPECT_NE(shown.out.find(line), std::string::npos) << line << " in\n" << shown.out;

  const Outcome reset = run({"save", "reset"}, dir);
  EXPECT_EQ(reset.code, 0) << reset.err;
  EXPECT_EQ(slurp(file), SaveData::encode(MyPlayerData()));
  EXPECT_NE(run({"save", "show"}, dir).out.find("NumberOfDream: 0\n"), std::string::npos);
}

TEST(SaveCommandTest, ShowReportsADamagedFileAndResetReportsAFolderThatCannotBeWritten) {
  const std::string dir = qb::test::makeTempDir("savecmd-bad");
  std::ofstream(dir + "/quillbarrow.quillbarrow") << "not a save";
  const Outcome shown = run({"save", "show"}, dir);
  EXPECT_EQ(shown.code, 0);
  EXPECT_NE(shown.out.find("damaged"), std::string::npos) << shown.out;
  EXPECT_EQ(slurp(dir + "/quillbarrow.quillbarrow.bad"), "not a save");

  const Outcome reset = run({"save", "reset"}, dir + "/no/such/folder");
  EXPECT_EQ(reset.code, 1);
  EXPECT_NE(reset.err.find("could not be written"), std::string::npos) << reset.err;
  SaveData::takeSaveFailedNotice();
}

TEST(SaveCommandTest, OtherWordsAreNotASaveCommand) {
  const std::string dir = qb::test::makeTempDir("savecmd-other");
  const std::vector<std::vector<std::string>> others = {
      {}, {"save"}, {"save", "load"}, {"show"}, {"load", "show"}, {"save", "show", "now"}, {"Save", "Reset"}};
  for (const auto& words : others) {
    const Outcome r = run(words, dir);
    EXPECT_EQ(r.code, -1) << testing::PrintToString(words);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace game
