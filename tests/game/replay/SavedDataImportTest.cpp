// Files brought in from outside: a save or a replay is read strictly before anything is written;
// a bad one is refused in one line naming it with the folder unchanged, and a save taken in keeps
// the one it replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/replay/BuildId.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/RunRecorder.h"
#include "game/replay/SavedDataImport.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

// Calls importSavedFile directly on files in temporary folders, then checks both the result it
// returns and the bytes left on disk. Good input comes from the game's own encoders, and most bad
// input is made from it by changing a byte, cutting it short or naming another build.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The temporary stream closes at the end of the statement, so the bytes can be read back on the
// next line. The folder must already exist.
void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every file of a folder and its bytes.
std::map<std::string, std::string> folder(const std::string& dir) {
  // Keyed by full path, so comparing two of these maps finds a file added, removed or changed, in
  // subfolders too.
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().string()] = slurp(e.path().string());
  return out;
}

// Carries this build's id, so a caller who wants another build's replay changes that one field.
ReplayFile aReplay(const std::string& save) {
  ReplayFile f;
  f.build = buildId();
  f.started = "2027-01-05T06-01-02Z";
  f.seed = 42;
  f.save = save;
  f.prefs = {{"stage", 1}};
  f.summary = "seed=42 ended=quit";
  f.input = "10 key down A\n20 end\n";
  return f;
}

TEST(SavedDataImport, ASaveTakenInKeepsTheOneItReplaces) {
  const std::string dir = qb::test::makeTempDir("import-save");
  MyPlayerData mine, theirs;
  // Different counts give the two saves different bytes, which shows below which of them ended up
  // where.
  mine.numberOfdream(7);
  theirs.numberOfdream(900);
  put(dir + "/quillbarrow.quillbarrow", SaveData::encode(mine));
  put(dir + "/in.quillbarrow", SaveData::encode(theirs));
  const ImportResult r = importSavedFile(dir + "/in.quillbarrow", "in.quillbarrow", dir);
  EXPECT_TRUE(r.ok && r.save) << r.line;
  EXPECT_EQ(slurp(dir + "/quillbarrow.quillbarrow"), SaveData::encode(theirs));
  EXPECT_EQ(slurp(beforeImportPath(dir)), SaveData::encode(mine));
}

TEST(SavedDataImport, AReplayThisBuildPlaysGoesToTheReplays) {
  const std::string dir = qb::test::makeTempDir("import-replay");
  const ReplayFile f = aReplay(SaveData::encode(MyPlayerData()));
  put(dir + "/run.qbreplay", f.format());
  const ImportResult r = importSavedFile(dir + "/run.qbreplay", "run.qbreplay", dir);
  EXPECT_TRUE(r.ok && !r.save) << r.line;
  // The replay is stored under the name made from its own contents, not under the run.qbreplay it
  // came in as.
  EXPECT_EQ(slurp(RunRecorder::folderOf(dir) + "/" + f.fileName()), f.format());
}

TEST(SavedDataImport, BadFilesAreRefusedInOneLineAndNothingChanges) {
  const std::string good = SaveData::encode(MyPlayerData());
  std::string badSave = good;
  // Changes the first byte, after which the file is no longer recognised as a save.
  badSave[0] ^= 0x40;
  ReplayFile other = aReplay(good);
  other.build = "0.0-elsewhere";
  std::string flipped = aReplay(good).format();
  // Turns "key down" into "key Xown" at the same length. The file still starts as a replay, so it
  // is called damaged rather than neither kind.
  flipped[flipped.find("key down") + 4] = 'X';
  const std::pair<std::string, std::string> cases[] = {
      {badSave, "neither a Quillbarrow save nor a replay"},
      {good.substr(0, 100), "neither a Quillbarrow save nor a replay"},
      {"", "neither a Quillbarrow save nor a replay"},
      {flipped, "damaged"},
      {aReplay(good).format().substr(0, 200), "damaged"},
      {other.format(), "made by build 0.0-elsewhere, this is build " + buildId()},
  };
  for (const auto& [bytes, says] : cases) {
    const std::string dir = qb::test::makeTempDir("import-bad");
    put(dir + "/quillbarrow.quillbarrow", good);
    // The picked file lies outside the player's folder, so the snapshots hold only what the import
    // could have changed there.
    const std::string in = qb::test::makeTempDir("import-in") + "/picked.file";
    put(in, bytes);
    const auto before = folder(dir);
    const ImportResult r = importSavedFile(in, "picked.file", dir);
    EXPECT_FALSE(r.ok) << says;
    // The line starts with the display name passed in, not with the full path.
    EXPECT_EQ(r.line.rfind("picked.file was not imported: ", 0), 0u) << r.line;
    EXPECT_NE(r.line.find(says), std::string::npos) << r.line;
    EXPECT_EQ(r.line.find('\n'), std::string::npos) << r.line;
    EXPECT_EQ(folder(dir), before) << says;
  }
}

}  // namespace
}  // namespace game::test
