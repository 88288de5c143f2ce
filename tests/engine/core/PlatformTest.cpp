// Preferences, atomic files, the data folder rule, the command line and the random streams.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/AppConfig.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

using qb::test::slurp;

// The values are written by a forked child and read by the parent, so nothing held in memory can
// make the test pass.
TEST(PrefsTest, ValuesPersistAcrossTwoProcesses) {
  const std::string dir = test::makeTempDir("prefs");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Prefs p(dir);
    // The chain stops at the first call that fails, and the exit status carries that to the
    // parent.
    const bool ok = p.setInt("stage", 3) && p.setInt("sky", -2) && p.setInt("reward", 1) && p.deleteKey("reward");
    // _exit skips destructors and exit handlers. The test runner's buffered output is not printed
    // a second time, and the values must already be on disk when each call returns, since p is
    // never destroyed.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first; a child
  // killed by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Prefs p(dir);
  EXPECT_EQ(p.getInt("stage"), 3);
  EXPECT_EQ(p.getInt("sky"), -2);
  EXPECT_EQ(p.getInt("reward"), 0);
  // A missing key also reads 0, so only hasKey tells a deleted key from a stored zero.
  EXPECT_FALSE(p.hasKey("reward"));
  EXPECT_EQ(p.getInt("never set"), 0);
}

TEST(PrefsTest, DamagedFileReadsEmptyIsKeptAsBadAndPlayGoesOn) {
  // In order: cut short, an array instead of an object, a value of the wrong type, a number above
  // the int limit of 2147483647, one that fits only an unsigned 64-bit type, one beyond a double,
  // and bytes that are not JSON.
  const char* damaged[] = {"{\"stage\": 3,",
                           "[1, 2]",
                           "{\"stage\": \"three\"}",
                           "{\"stage\": 99999999999}",
                           "{\"stage\": 18446744073709551615}",
                           "{\"stage\": 1e99999}",
                           "\x01\x02garbage"};
  for (const char* text : damaged) {
    const std::string dir = test::makeTempDir("prefs-bad");
    std::ofstream(dir + "/prefs.json") << text;
    // The count runs on through the whole process, so only the difference across opening the store
    // says anything.
    const int before = log::problemCount();
    Prefs p(dir);
    EXPECT_EQ(p.getInt("stage"), 0) << text;
    EXPECT_GT(log::problemCount(), before) << "a warning is logged for " << text;
    EXPECT_EQ(slurp(dir + "/prefs.json.bad"), text);
    EXPECT_TRUE(p.setInt("stage", 2));
    // A second store opened on the same folder shows that the value reached the file and not just
    // p's memory.
    EXPECT_EQ(Prefs(dir).getInt("stage"), 2);
    EXPECT_EQ(slurp(dir + "/prefs.json.bad"), text) << "the damaged copy is not overwritten";
  }
}

// Whatever stands at prefs.json, the store opens at once, empty, with the thing set aside whole,
// and works from then on.
TEST(PrefsTest, SpecialFilesAreSetAsideWithoutWaiting) {
  for (test::Special kind : test::kSpecials) {
    const std::string dir = test::makeTempDir("prefs-special");
    test::makeSpecial(dir + "/prefs.json", kind);
    // Peeking comes before the problem count is taken, so the warning expected below has to come
    // from opening the store itself.
    EXPECT_EQ(Prefs::peek(dir, "stage"), 0) << test::specialName(kind);
    const int before = log::problemCount();
    Prefs p(dir);
    EXPECT_EQ(p.getInt("stage"), 0) << test::specialName(kind);
    EXPECT_GT(log::problemCount(), before) << test::specialName(kind);
    // symlink_status looks at the link and not at its target. With a plain exists(path), a
    // dangling link that was set aside would count as missing.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir + "/prefs.json.bad")))
        << test::specialName(kind);
    EXPECT_TRUE(p.setInt("stage", 3)) << test::specialName(kind);
    EXPECT_EQ(Prefs(dir).getInt("stage"), 3) << test::specialName(kind);
  }
}

// 65536 fits an int, so the file itself loads without complaint; the range is known only to the
// caller, which reports the key through setAsideKey.
TEST(PrefsTest, AKeyItsUserFindsOutOfRangeIsSetAsideAndReadsZero) {
  const std::string dir = test::makeTempDir("prefs-key");
  std::ofstream(dir + "/prefs.json") << R"({"stage": 65536, "sky": 2})";
  Prefs p(dir);
  p.setAsideKey("stage", "is 65536, not a stage 0 to 8");
  EXPECT_EQ(p.getInt("stage"), 0);
  EXPECT_EQ(p.getInt("sky"), 2) << "the other keys stay";
  EXPECT_NE(slurp(dir + "/prefs.json.bad").find("65536"), std::string::npos) << "the file as it was is kept";
  // Read through a new store, so the removal must have been written to prefs.json too.
  EXPECT_FALSE(Prefs(dir).hasKey("stage"));
}

TEST(AtomicFileTest, FailedWriteLeavesTheOldFileWholeAndSaysWhy) {
  const std::string dir = test::makeTempDir("atomic");
  const std::string path = dir + "/save.bin";
  ASSERT_TRUE(writeFileAtomic(path, "old"));
  // The file goes from 3 bytes to 100000 and back to 3, so a write that left the tail of the
  // longer contents behind would show in the final comparison.
  ASSERT_TRUE(writeFileAtomic(path, std::string(100000, 'x')));
  EXPECT_EQ(slurp(path).size(), 100000u);
  ASSERT_TRUE(writeFileAtomic(path, "old"));
  std::string err;
  EXPECT_FALSE(writeFileAtomic(dir + "/no-such-folder/save.bin", "new", &err));
  EXPECT_NE(err.find("no-such-folder"), std::string::npos) << err;
  if (geteuid() != 0) {  // root writes anywhere; the read-only case needs an ordinary user
    // Mode 0500 takes write permission from the folder, not from the file, because replacing a
    // file atomically means creating and renaming entries in its folder. The check between the two
    // chmod calls is an EXPECT, which does not return, so the permission is put back even when it
    // fails.
    chmod(dir.c_str(), 0500);
    EXPECT_FALSE(writeFileAtomic(path, "new", &err));
    chmod(dir.c_str(), 0700);
  }
  EXPECT_EQ(slurp(path), "old");
  // Looks through the folder after both the successful and the refused writes; ".tmp" is part of
  // the temporary names, as in ".save.bin.tmp-AbC123".
  for (auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file left behind";
}

TEST(DataFolderTest, EmptyOrRelativeXdgCountsAsUnset) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expect;
  } cases[] = {
      {"/data/x", "/home/p", "/data/x/quillbarrow"},
      {"", "/home/p", "/home/p/.local/share/quillbarrow"},
      {"rel/dir", "/home/p", "/home/p/.local/share/quillbarrow"},
      {nullptr, "/home/p", "/home/p/.local/share/quillbarrow"},
  };
  // expect is compared as text because the function's result is a string object. A null xdg must
  // not be streamed, hence the "(unset)" stand-by in the message.
  for (auto& c : cases) EXPECT_EQ(linuxDataFolder(c.xdg, c.home), c.expect) << (c.xdg ? c.xdg : "(unset)");
  // A folder given outright is used as it is, with no "quillbarrow" added.
  EXPECT_EQ(dataFolderPath("/tmp/override"), "/tmp/override");
}

TEST(CommandLineTest, GoodAndBadArguments) {
  {
    const char* argv[] = {"qb",
                          "--headless",
                          "--frames",
                          "10",
                          "--scene",
                          "4",
                          "--seed",
                          "42",
                          "--data-dir",
                          "/tmp/d",
                          "--screenshot",
                          "a.png",
                          "--screenshot-every",
                          "5",
                          "save",
                          "show"};
    AppConfig c;
    // 16 is the number of entries in argv, the program name included, and has to change with the
    // array.
    EXPECT_EQ(parseCommandLine(16, argv, c), "");
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(*c.frames, 10);
    EXPECT_EQ(*c.scene, 4);
    EXPECT_EQ(*c.seed, 42u);
    EXPECT_EQ(c.screenshotEvery, 5);
    // Words that belong to no option are kept in the order given; "5" is not among them, as
    // --screenshot-every has taken it.
    EXPECT_EQ(c.positional, (std::vector<std::string>{"save", "show"}));
    EXPECT_EQ(c.ads, "house") << "house videos unless told otherwise";
  }
  for (const char* mode : {"house", "never", "fail"}) {
    const char* argv[] = {"qb", "--ads", mode};
    AppConfig c;
    EXPECT_EQ(parseCommandLine(3, argv, c), "");
    EXPECT_EQ(c.ads, mode);
  }
  // names is a piece of text the error must contain: the option or the value at fault. An option
  // at the end of the line lacks its value, and so does one followed by another option, so
  // "--screenshot --headless" does not name a picture "--headless".
  struct Bad {
    std::vector<const char*> args;
    const char* names;
  } bad[] = {
      {{"qb", "--fly"}, "--fly"},
      {{"qb", "--frames", "ten"}, "ten"},
      {{"qb", "--frames"}, "--frames"},
      {{"qb", "--scene", "7"}, "--scene"},
      {{"qb", "--seed", "-1"}, "--seed"},
      {{"qb", "--seconds", "nan"}, "nan"},
      {{"qb", "--screenshot-every", "3"}, "--screenshot"},
      {{"qb", "--ads", "sometimes"}, "sometimes"},
      {{"qb", "--ads"}, "--ads"},
      {{"qb", "--screenshot", "--headless"}, "needs a value before the next option '--headless'"},
      {{"qb", "--data-dir", "--log"}, "--data-dir needs a value"},
      {{"qb", "--assets", "/no/such/folder"}, "there is no folder '/no/such/folder'"},
  };
  for (auto& b : bad) {
    // A fresh config for each case, so nothing parsed earlier carries over.
    AppConfig c;
    const std::string err = parseCommandLine(static_cast<int>(b.args.size()), b.args.data(), c);
    EXPECT_NE(err.find(b.names), std::string::npos) << err;
  }
}

TEST(RandomTest, WholeRangesReachBothEndsAndFloatRangesStayClosed) {
  // The fixed seed makes the draws the same on each run, so the counts below cannot fail by chance
  // now and then.
  Random r(7);
  struct Case {
    int lo, hi;
  } cases[] = {{5, 10}, {0, 1}, {-3, 3}, {15, 19}, {4, 4}};
  for (auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = r.range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      seen.insert(v);
    }
    // Counting distinct values proves that both ends are reached: 5 to 10 must give 10 - 5 + 1 = 6
    // of them, and 4 to 4 exactly one. The bounds checks above rule out strays that would make up
    // the number.
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1) << c.lo << ".." << c.hi;
  }
  for (int i = 0; i < 10000; ++i) {
    // The f suffixes pick the float overload, and the bounds below are the same float values, so
    // no rounding from double blurs the closed ends.
    const float f = r.range(0.6f, 1.0f);
    ASSERT_GE(f, 0.6f);
    ASSERT_LE(f, 1.0f);
  }
  Random a(123), b(123);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next(), b.next()) << "a seed reproduces the stream";
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {
TEST(AtomicFileTest, QuickWritesAreWholeAndFlushLater) {
  const std::string dir = test::makeTempDir("atomic-quick");
  const std::string path = dir + "/save.bin";
  // The last argument, false, asks for the quick write; the null before it means no error text is
  // wanted.
  ASSERT_TRUE(writeFileAtomic(path, "one", nullptr, false));
  ASSERT_TRUE(writeFileAtomic(path, "two", nullptr, false));
  // Read before any flush: the second contents are already in place, whole.
  EXPECT_EQ(slurp(path), "two");
  EXPECT_TRUE(flushPendingFiles());
  EXPECT_TRUE(flushPendingFiles()) << "nothing left to flush is not a failure";
}
}  // namespace
}  // namespace qb

namespace qb {
namespace {
TEST(AtomicFileTest, FlushRunsHooksFirstAndStaleTempFilesAreCleared) {
  const std::string dir = test::makeTempDir("atomic-hooks");
  int calls = 0;
  addFlushHook([&] { ++calls; });
  EXPECT_TRUE(flushPendingFiles());
  EXPECT_EQ(calls, 1);
  // Shaped like a leftover of an interrupted write: a dot, the target's name, ".tmp-" and a
  // suffix.
  std::ofstream(dir + "/.save.bin.tmp-AbC123") << "half";
  std::ofstream(dir + "/save.bin") << "whole";
  // The result is the number of files removed; save.bin is not counted and must survive.
  EXPECT_EQ(removeStaleTempFiles(dir), 1);
  EXPECT_TRUE(std::filesystem::exists(dir + "/save.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/.save.bin.tmp-AbC123"));
}
}  // namespace
}  // namespace qb
