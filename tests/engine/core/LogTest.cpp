// The log file: debug lines only when asked for, and rotation at its size limit with one older
// file kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using qb::test::slurp;

// The log functions keep their state outside the fixture, so TearDown closes the file and turns
// debug lines off again; otherwise the next test would start with this one's settings.
struct LogFile : ::testing::Test {
  void TearDown() override {
    log::closeFile();
    log::setFileDebug(false);
  }
  std::string dir = test::makeTempDir("log");
  // Members initialise in declaration order, so dir has to stay above path.
  std::string path = dir + "/quillbarrow.log";
};

TEST_F(LogFile, DebugLinesReachTheFileOnlyWhenAskedFor) {
  log::openFile(path);
  log::debug("quiet detail");
  log::info("a start");
  // Switched while the file is open: the setting counts from the next call on, and the earlier
  // debug line is not written after the fact.
  log::setFileDebug(true);
  log::debug("asked-for detail");
  log::closeFile();
  const std::string text = slurp(path);
  EXPECT_EQ(text.find("quiet detail"), std::string::npos) << text;
  EXPECT_NE(text.find("[info] a start"), std::string::npos) << text;
  EXPECT_NE(text.find("[debug] asked-for detail"), std::string::npos) << text;
}

TEST_F(LogFile, AFullFileIsSetAsideAndOnlyOneOlderFileIsKept) {
  // Each line is 1000 bytes before its prefix, so a fill of 1100 writes at least 1,100,000 bytes.
  // Raising kMaxFileBytes beyond that means raising the counts too.
  const std::string line(1000, 'x');
  auto fill = [&](const char* mark, int lines) {
    log::info(mark);
    for (int i = 0; i < lines; ++i) log::info(line);
  };
  // A file already full when the game starts is rotated at once.
  std::ofstream(path, std::ios::binary) << std::string(log::kMaxFileBytes, 'o');
  log::openFile(path);
  EXPECT_EQ(fs::file_size(path + ".1"), static_cast<std::uintmax_t>(log::kMaxFileBytes));
  EXPECT_EQ(fs::file_size(path), 0u);

  fill("first", 1100);  // past the limit: rotated while writing
  // Lands in the fresh file, so the next rotation must carry it into the ".1" file, where it is
  // looked for below.
  log::info("after the first rotation");
  EXPECT_LT(fs::file_size(path), 100u * 1024u);
  EXPECT_NE(slurp(path + ".1").find("[info] first"), std::string::npos);
  EXPECT_LE(fs::file_size(path + ".1"), static_cast<std::uintmax_t>(log::kMaxFileBytes) + 1100u);

  fill("second", 1100);
  log::closeFile();
  EXPECT_EQ(slurp(path + ".1").find("[info] first"), std::string::npos) << "the older file is replaced";
  EXPECT_NE(slurp(path + ".1").find("after the first rotation"), std::string::npos);
  EXPECT_FALSE(fs::exists(path + ".2"));
  std::uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(dir)) total += e.file_size();
  // The slack of 2200 is one line of up to 1100 bytes for each of the two files.
  EXPECT_LE(total, 2u * static_cast<std::uintmax_t>(log::kMaxFileBytes) + 2200u)
      << "the log never grows past two files";
}

}  // namespace
}  // namespace qb
