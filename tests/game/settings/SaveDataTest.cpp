// The save record and its file: the defaults and their exact bytes, round trips, the strict
// reader (truncations, changed fixed bytes, bad values), setting a damaged file aside, the
// launch backup, a folder that cannot be written, and kills in the middle of saving.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Builds the string from a range, so zero bytes are kept; building it from a C string would stop
// at the first one.
std::string bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }
// Four bytes, lowest first, whatever the byte order of the machine: 11 gives 0B 00 00 00 and -1
// gives FF FF FF FF. The value goes through unsigned so that the shifts bring in no sign bits.
std::string le32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return bytes({static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u >> 16),
                static_cast<unsigned char>(u >> 24)});
}
// A string with a one-byte length in front (every string of the layout is shorter than 128).
std::string lp(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

using qb::test::slurp;
// Replaces the whole content. The temporary stream is closed at the end of the statement, so the
// bytes can be read by the next line of a test.
void spit(const std::string& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }
// A save that is on its file when this returns.
void save(const MyPlayerData& d) {
  SaveData::SaveState(d);
  SaveData::waitForSaves();
}

// Offsets that hold values; every other byte of the file is fixed.
bool isValueByte(std::size_t k) { return (k >= 258 && k <= 261) || (k >= 267 && k <= 290) || (k >= 301 && k <= 312); }

// A record with every field away from its default.
MyPlayerData unusual() {
  // The slots stay within 0 to 48, since a number outside the catalogue would read back as 0 and
  // the record would no longer equal itself after a load.
  MyPlayerData d;
  d.passTutorial(true);
  d.is60FPS = false;
  d.isFPSdebug = true;
  d.isJumpButton = false;
  d.MyItemSlot = {7, 48, 32};
  d.MusVol = 1.0f;
  d.AmVol = 0.25f;
  d.EffVol = 0.0f;
  d.QualSet = 1.5f;
  d.numberOfdream(1234);
  d.tempNumberOfDream(56);
  return d;
}

// Record number k: every field derived from k, so a torn mixture of two records is recognised.
MyPlayerData recordFor(int k) {
  // For k = 10: no tutorial, isFPSdebug alone true among the other three switches, slots 10, 1, 0,
  // MusVol 0.1, AmVol 1.0, EffVol 10/12, QualSet 0.9, and the two counters 10 and -10. The
  // remainder by 49 keeps each slot in the catalogue.
  MyPlayerData d;
  d.passTutorial(k % 2 == 1);
  d.is60FPS = k % 3 == 0;
  d.isFPSdebug = k % 5 == 0;
  d.isJumpButton = k % 7 == 0;
  d.MyItemSlot = {k % 49, (k / 7) % 49, (k / 49) % 49};
  d.MusVol = static_cast<float>(k % 101) / 100.0f;
  d.AmVol = static_cast<float>(k % 11) / 10.0f;
  d.EffVol = static_cast<float>(k % 13) / 12.0f;
  d.QualSet = 0.5f + static_cast<float>(k % 6) / 10.0f;
  // k is stored whole here, so a test that loads an unknown record can read this counter and
  // rebuild all the other fields from it.
  d.numberOfdream(k);
  d.tempNumberOfDream(-k);
  return d;
}

// Gives each test an empty folder as the process-wide data path and captures the log. The path,
// the capture, the failure flag and the notice outlive a test object, so TearDown puts them back
// for the next one.
class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = qb::test::makeTempDir("save");
    qb::setPersistentDataPath(dir);
    qb::log::setCapture(true);
    // Throws away what was captured earlier, so a test reads just its own lines.
    qb::log::takeCaptured();
  }
  void TearDown() override {
    qb::log::setCapture(false);
    qb::setPersistentDataPath("");
    SaveData::takeSaveFailedNotice();
    SaveData::acknowledgeNotice();
  }
  // The three paths are worked out from dir at each call, so a test that points dir at another
  // folder gets the matching names at once.
  std::string main() const { return dir + "/quillbarrow.quillbarrow"; }
  std::string bad() const { return main() + ".bad"; }
  std::string backup() const { return main() + ".backup"; }
  // A damaged file is set aside whole and the defaults come back.
  void expectSetAside(const std::string& damaged, const std::string& why) {
    // Needs a folder without a good backup, as LoadState would otherwise return that backup and
    // not the defaults. It may be called again and again in one folder, each call replacing the
    // .bad of the one before.
    spit(main(), damaged);
    EXPECT_EQ(SaveData::LoadState(), MyPlayerData()) << why;
    EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::DamagedDefaults) << why;
    EXPECT_FALSE(fs::exists(main())) << why;
    EXPECT_EQ(slurp(bad()), damaged) << why;
  }
  std::string dir;
};

TEST_F(SaveFileTest, NoFileGivesTheDefaultsAndWritesNothing) {
  // A missing file is a normal first start, told apart from damage by its source: NoFile here,
  // DamagedDefaults for a file that was there and could not be read.
  const MyPlayerData d = SaveData::LoadState();
  EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::NoFile);
  EXPECT_FALSE(d.passTutorial());
  EXPECT_TRUE(d.is60FPS);
  EXPECT_FALSE(d.isFPSdebug);
  EXPECT_TRUE(d.isJumpButton);
  EXPECT_EQ(d.MyItemSlot, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(d.MusVol, 0.5f);
  EXPECT_EQ(d.AmVol, 0.0f);
  EXPECT_EQ(d.EffVol, 0.5f);
  EXPECT_EQ(d.QualSet, 0.8f);
  EXPECT_EQ(d.numberOfdream(), 0);
  EXPECT_EQ(d.tempNumberOfDream(), 0);
  EXPECT_TRUE(fs::is_empty(dir)) << "a load never creates the save file, a backup or a .bad";
}

TEST_F(SaveFileTest, DefaultsAreWrittenByteForByteAsTheLayout) {
  const std::string library = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
  // The length goes into a single byte in front of the name, so 1 + 70 bytes from offset 22 lead
  // to the next piece at 93.
  ASSERT_EQ(library.size(), 70u);
  // Eleven names of 106 characters in all, each with its length byte, make 117 bytes: from offset
  // 115 to 232.
  std::string names;
  for (const char* n : {"_passTutorial", "is60FPS", "isFPSdebug", "isJumpButton", "MyItemSlot", "MusVol", "AmVol",
                        "EffVol", "QualSet", "NumberOfDream", "TempNumberOfDream"})
    names += lp(n);
  // One run of bytes and the place it must start at. The offset is written out rather than added
  // up, so that a wrong length in the table shows itself.
  struct Piece {
    std::size_t offset;
    std::string expected;
    const char* what;
  };
  // The pieces stand in file order without gaps or overlaps. The class name, for example, starts
  // at 98, takes 1 + 12 bytes and so ends where the member count starts, at 111.
  const Piece layout[] = {
      {0, bytes({0}), "serialization header record"},
      {1, le32(1), "root object id"},
      {5, le32(-1), "header id"},
      {9, le32(1), "major version"},
      {13, le32(0), "minor version"},
      {17, bytes({12}), "library record"},
      {18, le32(2), "library id"},
      {22, lp(library), "library name"},
      {93, bytes({5}), "class with members and types"},
      {94, le32(1), "object id"},
      {98, lp("MyPlayerData"), "class name"},
      {111, le32(11), "member count"},
      {115, names, "member names"},
      {232, bytes({0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0}), "member kinds"},
      {243, bytes({1, 1, 1, 1, 8, 11, 11, 11, 11, 8, 8}), "primitive types"},
      {254, le32(2), "library id of the class"},
      {258, bytes({0, 1, 0, 1}), "_passTutorial, is60FPS, isFPSdebug, isJumpButton"},
      {262, bytes({9}), "member reference"},
      {263, le32(3), "referenced id"},
      {267, bytes({0x00, 0x00, 0x00, 0x3F}), "MusVol 0.5"},
      {271, bytes({0x00, 0x00, 0x00, 0x00}), "AmVol 0"},
      {275, bytes({0x00, 0x00, 0x00, 0x3F}), "EffVol 0.5"},
      {279, bytes({0xCD, 0xCC, 0x4C, 0x3F}), "QualSet 0.8"},
      {283, le32(0), "NumberOfDream"},
      {287, le32(0), "TempNumberOfDream"},
      {291, bytes({15}), "array of a primitive type"},
      {292, le32(3), "array id"},
      {296, le32(3), "array length"},
      {300, bytes({8}), "element type"},
      {301, std::string(12, '\0'), "three slots"},
      {313, bytes({11}), "end of message"},
  };
  save(MyPlayerData());
  const std::string file = slurp(main());
  // The size is asserted before any piece is cut out, because substr throws when its start lies
  // past the end.
  ASSERT_EQ(file.size(), 314u);
  std::size_t next = 0;
  for (const Piece& p : layout) {
    // A mistake in the table stops the test, while a wrong piece of the file is merely noted, so
    // that one run lists each piece that differs.
    ASSERT_EQ(p.offset, next) << "the expected layout itself has a gap before " << p.what;
    EXPECT_EQ(file.substr(p.offset, p.expected.size()), p.expected) << p.what << " at offset " << p.offset;
    next = p.offset + p.expected.size();
  }
  EXPECT_EQ(next, 314u);
}

TEST_F(SaveFileTest, SavedRecordsComeBackFieldByField) {
  // The smallest positive float, a subnormal; arithmetic that flushes such values to zero would
  // lose it on the way.
  const float tiny = std::numeric_limits<float>::denorm_min();
  MyPlayerData extremes = unusual();
  extremes.MyItemSlot = {0, 1, 48};  // the ends of the catalogue (others read as empty, below)
  // The two counters take the ends of the int range, which shows that all 32 bits and the sign are
  // kept.
  extremes.numberOfdream(INT_MAX);
  extremes.tempNumberOfDream(INT_MIN);
  extremes.MusVol = tiny;
  extremes.AmVol = -0.0f;
  extremes.EffVol = std::numeric_limits<float>::max();
  extremes.QualSet = 0.1f;
  MyPlayerData onlyTutorial;
  onlyTutorial.passTutorial(true);
  for (const MyPlayerData& d : {unusual(), extremes, onlyTutorial, MyPlayerData()}) {
    save(d);
    EXPECT_EQ(fs::file_size(main()), 314u);
    const MyPlayerData back = SaveData::LoadState();
    EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::File);
    EXPECT_EQ(back, d);
    // -0.0f and 0.0f compare equal, so the comparison of records cannot tell whether the sign bit
    // came back; this line can.
    EXPECT_EQ(std::signbit(back.AmVol), std::signbit(d.AmVol));
  }
}

TEST_F(SaveFileTest, LoadsSeeTheNewestSaveAtOnceAndTheFileEndsWithIt) {
  // Saves are written behind the frame; a load in between must never see an older record.
  for (int k = 1; k <= 300; ++k) {
    SaveData::SaveState(recordFor(k));
    // There is no wait between the save and the load, so the newest record may not have reached
    // the file yet when it is asked for.
    ASSERT_EQ(SaveData::LoadState(), recordFor(k)) << "save " << k;
  }
  // Reading the file directly goes round SaveData, so the pending writes have to be finished
  // first.
  SaveData::waitForSaves();
  EXPECT_EQ(slurp(main()), SaveData::encode(recordFor(300)));
}

TEST_F(SaveFileTest, CopyConstructorTakesEveryField) {
  const MyPlayerData original = unusual();
  const MyPlayerData copy(original);
  EXPECT_EQ(copy, original);
  // Guards the test itself: if the original were equal to the defaults, a copy constructor that
  // took nothing would pass the check above.
  EXPECT_NE(copy, MyPlayerData()) << "the record differs from the defaults in every field";
}

TEST_F(SaveFileTest, EveryTruncationAndAnExtraByteAreSetAside) {
  const std::string good = SaveData::encode(unusual());
  // Starts at length 0: an empty file counts as damage, not as a missing save. It ends at 313, one
  // byte short of a record.
  for (std::size_t len = 0; len < good.size(); ++len)
    expectSetAside(good.substr(0, len), "length " + std::to_string(len));
  expectSetAside(good + '\0', "one byte too many");
}

TEST_F(SaveFileTest, AChangedFixedByteAnywhereIsSetAside) {
  const std::string good = SaveData::encode(unusual());
  int fixed = 0;
  for (std::size_t k = 0; k < good.size(); ++k) {
    // Value bytes are skipped because a change there can give another valid record, such as a
    // different dream count.
    if (isValueByte(k)) continue;
    ++fixed;
    // Flips the lowest and then the highest bit. XOR with a nonzero value changes the byte
    // whatever it held: a 0 becomes 1, then 128.
    for (unsigned char flip : {0x01, 0x80}) {
      std::string damaged = good;
      damaged[k] = static_cast<char>(damaged[k] ^ flip);
      expectSetAside(damaged, "offset " + std::to_string(k));
    }
  }
  // The 40 value bytes are 4 switches, 24 bytes of floats and counters, and 12 bytes of slots. The
  // other 274 were each tried with both flips; the count fails if the layout and isValueByte drift
  // apart.
  EXPECT_EQ(fixed, 314 - 40);
}

TEST_F(SaveFileTest, ValuesOutsideTheirTypesAreSetAsideAndWholeNumbersAreNot) {
  const std::string good = SaveData::encode(unusual());
  // Bit patterns with all exponent bits set: a zero fraction is an infinity, any other a NaN. They
  // stay integers until they are bytes, so no float operation can turn the signalling NaN into a
  // quiet one.
  const std::uint32_t nan = 0x7FC00000, inf = 0x7F800000, negInf = 0xFF800000, signallingNan = 0x7F800001;
  // The four switches. A byte other than 0 or 1 is damage, even though C++ code might be tempted
  // to take any nonzero value as true.
  for (std::size_t at : {258u, 259u, 260u, 261u})
    for (unsigned char v : {2, 0xFF}) {
      std::string damaged = good;
      damaged[at] = static_cast<char>(v);
      expectSetAside(damaged, "boolean at " + std::to_string(at));
    }
  // The four floats, four bytes apart. The whole file is refused for one value that is not finite.
  for (std::size_t at : {267u, 271u, 275u, 279u})
    for (std::uint32_t v : {nan, inf, negInf, signallingNan}) {
      std::string damaged = good;
      damaged.replace(at, 4, le32(static_cast<std::int32_t>(v)));
      expectSetAside(damaged, "float at " + std::to_string(at));
    }
  // Any whole number is a record; a slot holding no weapon reads as empty.
  std::string odd = good;
  // Offset 301 is the first slot and 283 the dream count. The -7 names no weapon and becomes 0,
  // while the -1 is kept as it is; neither makes the file damaged.
  odd.replace(301, 4, le32(-7));
  odd.replace(283, 4, le32(-1));
  spit(main(), odd);
  const MyPlayerData d = SaveData::LoadState();
  EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::File);
  EXPECT_EQ(d.MyItemSlot[0], 0);
  EXPECT_EQ(d.numberOfdream(), -1);
}

TEST_F(SaveFileTest, DamageIsLoggedOnceAndTheNewestDamagedFileIsKept) {
  const std::string first = "first damaged file";
  // Cut inside the class name, and different from the first text, so the final check can tell
  // which of the two files the .bad holds.
  const std::string second = SaveData::encode(unusual()).substr(0, 100);
  expectSetAside(first, "first");
  const std::string log1 = qb::log::takeCaptured();
  EXPECT_NE(log1.find("[warning]"), std::string::npos);
  EXPECT_NE(log1.find("kept as " + bad()), std::string::npos) << log1;
  // The first load moved the file away, so this one meets an empty place: the source is NoFile and
  // there is nothing more to log.
  EXPECT_EQ(SaveData::LoadState(), MyPlayerData());
  EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::NoFile) << "the set-aside file is not met again";
  EXPECT_EQ(qb::log::takeCaptured(), "");
  expectSetAside(second, "second");
  EXPECT_EQ(slurp(bad()), second);
}

TEST_F(SaveFileTest, DamagedFileFallsBackOnTheLaunchBackup) {
  save(unusual());
  ASSERT_TRUE(SaveData::KeepBackup());
  EXPECT_EQ(slurp(backup()), slurp(main()));
  MyPlayerData later = unusual();
  // Saved after the backup was taken, so the two files differ: 1234 dreams in the backup, 9999 in
  // the save. The load below must give the older record.
  later.numberOfdream(9999);
  save(later);

  std::string damaged = slurp(main());
  // Offset 98 is the length of the class name and 99 its first letter, so this turns the y of
  // MyPlayerData into an X: a fixed byte, which the reader checks.
  damaged[100] = 'X';
  spit(main(), damaged);
  EXPECT_EQ(SaveData::LoadState(), unusual());
  EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::Backup);
  EXPECT_EQ(slurp(bad()), damaged);
  EXPECT_EQ(slurp(main()), slurp(backup())) << "the backup is restored so the next loads find it";
  // A second load reports File and not Backup, which shows that the first one left a good save
  // behind.
  EXPECT_EQ(SaveData::LoadState(), unusual());
  EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::File);
}

TEST_F(SaveFileTest, AFolderWhereTheSaveBelongsIsSetAsideAndTheBackupRestored) {
  save(unusual());
  ASSERT_TRUE(SaveData::KeepBackup());
  // An older .bad is in the way on purpose: renaming a directory onto a regular file fails, so the
  // old file has to go before the folder can take its name.
  spit(bad(), "an older damaged file");
  fs::remove(main());
  // Something inside the folder makes it non-empty, so it cannot be dealt with by a plain
  // directory removal and has to be moved as it is.
  fs::create_directories(main() + "/inside");
  EXPECT_EQ(SaveData::LoadState(), unusual());
  EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::Backup);
  EXPECT_TRUE(fs::is_directory(bad() + "/inside")) << "the folder is kept whole, set aside";
  EXPECT_EQ(slurp(main()), slurp(backup()));
  EXPECT_NE(qb::log::takeCaptured().find("it is a folder, not a regular file"), std::string::npos);
  save(recordFor(5));
  EXPECT_EQ(SaveData::LoadState(), recordFor(5)) << "saving works again";
}

// Whatever stands at the save path, a load never waits on it and never reads more than a save:
// anything but a regular file of the record's size is set aside and the backup takes its place.
struct SpecialSave {
  // Also ends the name of the generated test, so it may hold letters and digits but no spaces or
  // dashes.
  const char* name;
  // Puts the odd thing at the path, which must be free: mkfifo and create_symlink both fail on a
  // name that exists.
  std::function<void(const std::string& path)> make;
  const char* logged;  // part of the logged reason
};

// The folder, paths and log capture come from SaveFileTest, which already is a test class; the
// interface adds the parameter without bringing in a second Test base.
class SaveSpecialFileTest : public SaveFileTest, public ::testing::WithParamInterface<SpecialSave> {};

TEST_P(SaveSpecialFileTest, IsSetAsideWithoutWaitingAndTheBackupRestored) {
  save(unusual());
  ASSERT_TRUE(SaveData::KeepBackup());
  // The backup had to be taken while a good save was there; now the name is freed for the thing
  // under test.
  fs::remove(main());
  GetParam().make(main());
  std::string problem;
  // The peek comes before the load because the load moves the thing away, and there would be no
  // problem left to describe.
  EXPECT_EQ(SaveData::PeekState(&problem), unusual()) << "save show reads the backup";
  EXPECT_NE(problem.find(GetParam().logged), std::string::npos) << problem;
  // symlink_status looks at the entry itself, where a plain exists would follow a link and answer
  // for its target.
  EXPECT_TRUE(fs::exists(fs::symlink_status(main()))) << "save show moves nothing";

  EXPECT_EQ(SaveData::LoadState(), unusual());
  EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::Backup);
  EXPECT_EQ(SaveData::pendingNotice(), SaveNotice::BackupRestored);
  // Again without following: for the link to /dev/zero it is the entry at the .bad name that
  // counts, and opening it to compare bytes would not end.
  EXPECT_TRUE(fs::exists(fs::symlink_status(bad()))) << "set aside whole";
  EXPECT_EQ(slurp(main()), slurp(backup()));
  EXPECT_NE(qb::log::takeCaptured().find(GetParam().logged), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveSpecialFileTest,
    ::testing::Values(
        SpecialSave{"Fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a FIFO"},
        SpecialSave{"LinkToDevZero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
                    "a character device"},
        SpecialSave{"Folder", [](const std::string& p) { fs::create_directories(p + "/inside"); }, "a folder"},
        SpecialSave{"FourGiB",
                    [](const std::string& p) {
                      // The file must exist before it can be resized. The shift is done in
                      // uintmax_t, as 4 << 30 is 4294967296 and does not fit an int; a size cut to
                      // 32 bits would come out as 0.
                      spit(p, "");
                      fs::resize_file(p, std::uintmax_t{4} << 30);  // sparse: nothing is written
                    },
                    "4.0 GiB long"},
        SpecialSave{"OneByteTooLong", [](const std::string& p) { spit(p, SaveData::encode(MyPlayerData()) + "x"); },
                    "315 bytes long"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFileTest, ASaveThatIsALinkIsReadAndWrittenThroughToItsTarget) {
  // The target lies in a folder of its own, so a save that landed in the data folder instead would
  // leave it unchanged.
  const std::string elsewhere = qb::test::makeTempDir("save-target") + "/kept.save";
  save(unusual());
  fs::rename(main(), elsewhere);
  fs::create_symlink(elsewhere, main());
  EXPECT_EQ(SaveData::LoadState(), unusual());
  save(recordFor(9));
  // Renaming a finished temporary onto the save path would replace the link by a file, so the
  // write has to work on the path the link leads to.
  EXPECT_TRUE(fs::is_symlink(main())) << "the link stays";
  EXPECT_EQ(slurp(elsewhere), SaveData::encode(recordFor(9))) << "the target is updated";
  EXPECT_EQ(SaveData::LoadState(), recordFor(9));
}

// A damaged save that is a link: the damaged file it names is set aside whole as the .bad and the
// link stays, so the restored backup, or the next save, lands where the player keeps the save.
TEST_F(SaveFileTest, ADamagedSaveThatIsALinkKeepsTheLinkAndSetsTheFileItNamesAside) {
  struct Case {
    const char* what;
    std::string folder;  // where the linked file lives
    bool chain, backedUp;
  };
  std::vector<Case> cases = {
      {"a link, with a backup", qb::test::makeTempDir("save-linked"), false, true},
      {"a link, no backup", qb::test::makeTempDir("save-linked"), false, false},
      {"a relative chain of two links", qb::test::makeTempDir("save-linked"), true, true},
  };
  // Another file system: the file cannot be moved into the data folder, so it is moved aside
  // where it is and the .bad links to it.
  const std::string shm = "/dev/shm/qb-save-linked-" + std::to_string(::getpid());
  // The error code keeps a machine without a writable /dev/shm from failing the test: the case is
  // then left out.
  std::error_code ec;
  fs::create_directories(shm, ec);
  if (!ec && ::access(shm.c_str(), W_OK) == 0) cases.push_back({"a link to another file system", shm, false, true});
  for (const Case& c : cases) {
    // Each case gets a fresh data folder, so the .bad, backup and link of the case before are not
    // met again.
    dir = qb::test::makeTempDir("save-link-data");
    qb::setPersistentDataPath(dir);
    // Clears the notice of the case before, so that the StartedAfresh checked further down belongs
    // to this one.
    SaveData::acknowledgeNotice();
    if (c.backedUp) {
      save(unusual());
      ASSERT_TRUE(SaveData::KeepBackup());
      // Makes room for the link. The backup taken a line earlier stays, and the later "damaged"
      // text is what the link will lead to.
      fs::remove(main());
    }
    const std::string file = c.folder + "/kept.save";
    spit(file, "damaged");
    if (c.chain) {
      fs::create_symlink("kept.save", c.folder + "/hop");
      fs::create_symlink(fs::relative(c.folder + "/hop", dir), main());
    } else {
      fs::create_symlink(file, main());
    }
    EXPECT_EQ(SaveData::LoadState(), c.backedUp ? unusual() : MyPlayerData()) << c.what;
    EXPECT_TRUE(fs::is_symlink(main())) << c.what << ": the link stays";
    EXPECT_EQ(slurp(bad()), "damaged") << c.what << ": the damaged bytes are kept";
    if (c.folder == shm) {
      EXPECT_EQ(slurp(file + ".bad"), "damaged") << c.what;
    }
    if (c.backedUp) {
      EXPECT_EQ(slurp(file), SaveData::encode(unusual())) << c.what << ": the backup is restored through the link";
    } else {
      // The damaged file was moved out from under the link, which now leads nowhere; the next save
      // has to create the file at the far end.
      EXPECT_FALSE(fs::exists(file)) << c.what << ": nothing is written until a save";
      EXPECT_EQ(SaveData::pendingNotice(), SaveNotice::StartedAfresh) << c.what;
    }
    save(recordFor(9));
    EXPECT_EQ(slurp(file), SaveData::encode(recordFor(9))) << c.what << ": saves still land in the linked file";
    EXPECT_EQ(SaveData::LoadState(), recordFor(9)) << c.what;
    EXPECT_EQ(slurp(bad()), "damaged") << c.what << ": and never over the damaged bytes";
  }
  fs::remove_all(shm, ec);

  // A link to the .bad itself: the backup is read, and the damage is never written over.
  dir = qb::test::makeTempDir("save-link-data");
  // Here the file to set aside already bears the .bad name. Moving it onto itself, or restoring
  // the backup through the link, could destroy the very bytes that are to be kept.
  qb::setPersistentDataPath(dir);
  save(unusual());
  ASSERT_TRUE(SaveData::KeepBackup());
  fs::remove(main());
  spit(bad(), "damaged");
  fs::create_symlink(bad(), main());
  EXPECT_EQ(SaveData::LoadState(), unusual()) << "the backup is read";
  EXPECT_EQ(slurp(bad()), "damaged");
}

TEST_F(SaveFileTest, ADamagedSaveLeavesANoticeSayingWhatBecameOfIt) {
  spit(main(), "damaged");
  // The record itself is of no interest here; the load is made for the notice it leaves behind.
  SaveData::LoadState();
  EXPECT_EQ(SaveData::pendingNotice(), SaveNotice::StartedAfresh);
  EXPECT_EQ(SaveData::noticeText(SaveNotice::StartedAfresh),
            "Your save could not be read; you start afresh; the damaged file is kept as quillbarrow.quillbarrow.bad.");
  // A notice stands until it is acknowledged, so it is cleared before the second half looks for
  // the other one.
  SaveData::acknowledgeNotice();
  EXPECT_EQ(SaveData::pendingNotice(), SaveNotice::None);
  save(unusual());
  // This backup is the one difference between the halves: the same kind of damage now ends in
  // BackupRestored.
  ASSERT_TRUE(SaveData::KeepBackup());
  spit(main(), "damaged again");
  SaveData::LoadState();
  EXPECT_EQ(SaveData::pendingNotice(), SaveNotice::BackupRestored);
  EXPECT_EQ(SaveData::noticeText(SaveNotice::BackupRestored),
            "Your save could not be read; it was set aside and the backup restored.");
}

TEST_F(SaveFileTest, BackupIsNeverTakenFromADamagedFileAndADamagedBackupGivesTheDefaults) {
  EXPECT_FALSE(SaveData::KeepBackup()) << "no save file yet";
  EXPECT_FALSE(fs::exists(backup()));
  save(unusual());
  ASSERT_TRUE(SaveData::KeepBackup());
  const std::string goodBackup = slurp(backup());
  spit(main(), "garbage");
  // The save is checked before it is copied. Without that, a launch after damage would overwrite
  // the last good record with garbage.
  EXPECT_FALSE(SaveData::KeepBackup());
  EXPECT_EQ(slurp(backup()), goodBackup);

  // One byte short of a record is enough: the backup goes through a strict check as well, and the
  // load falls through to the defaults.
  spit(backup(), goodBackup.substr(0, 313));
  expectSetAside("garbage", "both damaged");
  EXPECT_EQ(slurp(backup()), goodBackup.substr(0, 313)) << "the backup is left for the next launch to replace";
}

TEST_F(SaveFileTest, FolderThatCannotBeWrittenLogsOnceRaisesTheFlagAndPlayGoesOn) {
  // A save does not make missing folders, so both saves below fail, and the empty test folder
  // afterwards shows that neither part of the path was created.
  qb::setPersistentDataPath(dir + "/missing/folder");
  save(unusual());
  save(unusual());
  EXPECT_TRUE(SaveData::saveFailed());
  // Taking the notice also clears it, which is why the same call gives false on the next line.
  EXPECT_TRUE(SaveData::takeSaveFailedNotice());
  EXPECT_FALSE(SaveData::takeSaveFailedNotice()) << "the HUD message shows once";
  std::string log = qb::log::takeCaptured();
  // The first and the last match are at the same place if there is one error, but also if there is
  // none, as both searches then give npos. The next check rules that out.
  EXPECT_EQ(log.find("[error]"), log.rfind("[error]")) << "one error for a run of failures:\n" << log;
  EXPECT_NE(log.find("[error]"), std::string::npos);
  EXPECT_EQ(SaveData::LoadState(), MyPlayerData()) << "loads still answer";
  EXPECT_TRUE(fs::is_empty(dir)) << "nothing written half";

  qb::setPersistentDataPath(dir);
  // A save that succeeds ends the run of failures: the flag drops, and the next failure raises the
  // notice once more.
  save(unusual());
  EXPECT_FALSE(SaveData::saveFailed());
  EXPECT_EQ(SaveData::LoadState(), unusual());
  qb::setPersistentDataPath(dir + "/missing/folder");
  save(unusual());
  EXPECT_TRUE(SaveData::takeSaveFailedNotice()) << "a new run of failures is shown again";

  qb::setPersistentDataPath("");
  save(unusual());
  EXPECT_TRUE(SaveData::saveFailed()) << "no folder: never a file at the filesystem root";
  EXPECT_FALSE(fs::exists("/quillbarrow.quillbarrow"));
  EXPECT_EQ(SaveData::LoadState(), MyPlayerData());
  EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::NoFolder);
}

TEST_F(SaveFileTest, NonFiniteVolumesAreSavedAsTheirDefaultsSoTheRecordSurvives) {
  MyPlayerData d = unusual();
  // The reader refuses a whole file over one value that is not finite, so writing this NaN would
  // cost the player the entire record. The writer puts in the field's default instead: 0.5 here,
  // 0.8 for QualSet.
  d.MusVol = std::nanf("");
  d.QualSet = std::numeric_limits<float>::infinity();
  save(d);
  const MyPlayerData back = SaveData::LoadState();
  EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::File);
  EXPECT_EQ(back.MusVol, 0.5f);
  EXPECT_EQ(back.QualSet, 0.8f);
  EXPECT_EQ(back.numberOfdream(), unusual().numberOfdream());
}

// Runs the program's "save show" on `dir` over and over until killed, the way a player might
// look at the save while the game plays.
pid_t startSaveShowLoop(const std::string& dir) {
  // The parent gets the pid and returns at once; the child stays in the loop below and does not
  // come back into the test.
  const pid_t watcher = fork();
  if (watcher != 0) return watcher;
  for (;;) {
    const pid_t show = fork();
    if (show == 0) {
      // The output of the shows is thrown away so that it does not mix with the test's own.
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      ::execl(QB_APP_EXE, QB_APP_EXE, "--data-dir", dir.c_str(), "save", "show", static_cast<char*>(nullptr));
      // Reached only if execl failed. _exit leaves at once, without running the exit handlers or
      // flushing the buffers copied from the test process; the 127 is then seen as a failed show.
      _exit(127);
    }
    int status = 0;
    ::waitpid(show, &status, 0);
    // One show that crashes or returns nonzero ends the watcher, and the test notices at its end
    // that the watcher is gone.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(1);
  }
}

TEST_F(SaveFileTest, KilledWhileSavingAlwaysLeavesAWholeRecordWithSaveShowRunningBeside) {
  // Gives the watcher and the first round a whole record to find before any process is started.
  save(recordFor(0));
  const pid_t watcher = startSaveShowLoop(dir);
  ASSERT_GT(watcher, 0);
  // A failed ASSERT returns from the test at once, so the clean-up sits in a destructor, which
  // runs on that way out too.
  struct Stop {  // the watcher goes whichever way the test ends
    pid_t pid;
    ~Stop() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } stop{watcher};
  qb::Random delays(2024);
  // Each round kills a fresh child at a moment up to about a millisecond after its first save, so
  // the kills fall at many different steps of a write.
  for (int round = 0; round < 1000; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Round 0 starts at 1, round 1 at 100001 and round 999 at 99900001, which still fits an int.
    // The wide gaps let the count in a record tell which round wrote it.
    const int first = round * 100000 + 1;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Say when the first save of this round is down, then keep saving until killed.
      save(recordFor(first));
      const char go = 1;
      if (::write(ready[1], &go, 1) != 1) _exit(1);
      // A save that fails (its temporary removed under it, say) ends the child before the kill.
      if (SaveData::saveFailed()) _exit(3);
      // Keeps saving without waiting for the writes, so the kill may come while one is under way
      // and others are pending.
      for (int k = first + 1;; ++k) {
        SaveData::SaveState(recordFor(k));
        if (SaveData::saveFailed()) _exit(3);
      }
    }
    ::close(ready[1]);
    // Waits until the first record of the round is on file. The parent has closed its own write
    // end, so a child that dies early makes the read return 0 and the test fail rather than hang.
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1) << "round " << round;
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>(delays.range(0, 1000)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that left through _exit, with 1 or 3, was not ended by a signal, so a save that
    // failed beside the running shows is caught here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child stopped saving by itself";
    const MyPlayerData d = SaveData::LoadState();
    ASSERT_EQ(SaveData::lastLoadSource(), SaveSource::File) << "round " << round;
    // The loaded count says which record this should be, and recordFor builds it afresh; fields
    // from two different saves would not agree with it.
    ASSERT_EQ(d, recordFor(d.numberOfdream())) << "round " << round << ": a torn record";
    // The child reported record number first as written before it was killed, so anything older
    // would mean that a finished save was lost.
    ASSERT_GE(d.numberOfdream(), first) << "round " << round << ": a record of this round";
  }
  // With WNOHANG, 0 means that the watcher is still running; had it given up after a bad show, its
  // pid would come back instead.
  EXPECT_EQ(::waitpid(watcher, nullptr, WNOHANG), 0) << "every save show ran and ended well";
  EXPECT_FALSE(fs::exists(bad()));
}

// A bare fixture with a folder for the preferences. It neither captures the log nor sets the save
// path, so a test that needs the log switches the capture on and off itself.
class PrefKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = qb::test::makeTempDir("prefkeys"); }
  std::string dir;
};

TEST_F(PrefKeysTest, StageNeverWrittenReadsZeroAndSetsUpStageOne) {
  qb::World world;
  qb::Prefs prefs(dir);
  // The prefkeys functions are given no store; they reach the one attached to the world, so this
  // must come before the first get or set.
  world.setPrefs(&prefs);
  // A key that was never written reads 0, and stageNumber turns that 0 into stage 1, while a
  // stored 8 comes out as 8.
  EXPECT_EQ(prefkeys::get(prefkeys::kStage), 0);
  EXPECT_EQ(prefkeys::stageNumber(), 1);
  ASSERT_TRUE(prefkeys::set(prefkeys::kStage, 8));
  ASSERT_TRUE(prefkeys::set(prefkeys::kReward, prefkeys::kRewardVideo));
  EXPECT_EQ(prefkeys::stageNumber(), 8);
  // A second Prefs opened on the same folder has to read the file, so it shows what was stored and
  // not what the first object remembers.
  EXPECT_EQ(qb::Prefs(dir).getInt("stage"), 8) << "written through to the store";
  EXPECT_EQ(qb::Prefs(dir).getInt("reward"), 1);
  EXPECT_EQ(prefkeys::get(prefkeys::kSky), 0);

  // Without a store a get still answers 0, and a set reports false instead of pretending to have
  // kept the value.
  world.setPrefs(nullptr);
  EXPECT_EQ(prefkeys::get(prefkeys::kStage), 0);
  EXPECT_FALSE(prefkeys::set(prefkeys::kSky, 3));
}

// Values the game never writes are damage: set aside, logged, and the key reads its first value.
TEST_F(PrefKeysTest, OutOfRangeValuesAreSetAsideLikeADamagedFile) {
  // Values on both sides of the range. 65536 has its low 16 bits all zero, so a check made after
  // narrowing to 16 bits would take it for a 0.
  const std::pair<const char*, int> cases[] = {{"stage", -1}, {"stage", 9},  {"stage", 65536}, {"stage", 1000000000},
                                               {"sky", 6},    {"reward", 3}, {"saveNotice", 7}};
  for (const auto& [key, value] : cases) {
    const std::string folder = qb::test::makeTempDir("prefkeys-range");
    // Writes the file by hand, for example {"stage": 9}, before the Prefs object below reads it.
    std::ofstream(folder + "/prefs.json") << "{\"" << key << "\": " << value << "}";
    qb::World world;
    qb::Prefs prefs(folder);
    world.setPrefs(&prefs);
    // Switched on after the store was opened and emptied at once, so the message checked below
    // comes from the get itself.
    qb::log::setCapture(true);
    qb::log::takeCaptured();
    EXPECT_EQ(prefkeys::get(key), 0) << key << " " << value;
    const std::string said = qb::log::takeCaptured();
    qb::log::setCapture(false);
    EXPECT_NE(said.find("'" + std::string(key) + "' is " + std::to_string(value)), std::string::npos) << said;
    EXPECT_NE(slurp(folder + "/prefs.json.bad").find(std::to_string(value)), std::string::npos) << "kept";
    // Read through a new Prefs object, so the key must be gone from the file and not just from
    // memory.
    EXPECT_FALSE(qb::Prefs(folder).hasKey(key)) << "the stored value is gone";
    if (std::string(key) == "stage") {
      EXPECT_EQ(prefkeys::stageNumber(), 1);
    }
    // Detached while both objects are alive: prefs is declared after world and so is destroyed
    // first, which would leave the world with a dangling pointer.
    world.setPrefs(nullptr);
  }
}

TEST_F(SaveFileTest, ASlotHoldingNoWeaponReadsAsEmptyWithALogLine) {
  MyPlayerData d = unusual();
  // Two slots outside the catalogue around one that holds its highest number, 48, which must come
  // through untouched.
  d.MyItemSlot = {1000, 48, -3};
  // encode writes the slots as they are given, so the file really holds 1000 and -3 and it is the
  // load that turns them into 0.
  spit(main(), SaveData::encode(d));
  const MyPlayerData got = SaveData::LoadState();
  EXPECT_EQ(got.MyItemSlot, (std::array<int, 3>{0, 48, 0}));
  EXPECT_EQ(got.numberOfdream(), d.numberOfdream()) << "the rest of the record stands";
  EXPECT_EQ(SaveData::lastLoadSource(), SaveSource::File) << "not damage of the whole file";
  const std::string said = qb::log::takeCaptured();
  // Each bad slot is logged with its index and the number it held, as the number itself is gone
  // from the loaded record.
  EXPECT_NE(said.find("slot 0 holds 1000, which is no weapon"), std::string::npos) << said;
  EXPECT_NE(said.find("slot 2 holds -3"), std::string::npos) << said;
}

}  // namespace
}  // namespace game
