/*
 * Gives tests fresh folders, whole-file reads, stepped world time and odd things standing at a
 * file's path.
 */
#include "tests/support/TestSupport.h"

#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>

namespace qb::test {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string makeTempDir(const std::string& tag) {
  // The process id keeps test programs running side by side apart, the counter keeps calls within
  // one apart: the first call with tag "a" in process 812 gives a-812-0. An empty QB_TEST_TMP
  // counts as unset.
  static std::atomic<int> counter{0};
  const char* base = std::getenv("QB_TEST_TMP");
  std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path() / "qb-tests";
  std::filesystem::path dir =
      root / (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
  // Process ids come round again, so an earlier run may have left a folder of this name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void runFrames(World& w, int n, float frameSeconds) {
  for (int i = 0; i < n; ++i) w.tick(frameSeconds);
}

void runSeconds(World& w, double seconds, float frameSeconds) {
  // The tiny slack keeps a rounding shortfall at the end from costing an extra frame.
  const double end = w.time().frameTime + seconds - 1e-9;
  while (w.time().frameTime < end) w.tick(frameSeconds);
}

const char* specialName(Special s) {
  switch (s) {
    case Special::Fifo: return "a FIFO";
    case Special::DevZero: return "a link to /dev/zero";
    case Special::Folder: return "a folder";
    case Special::Huge: return "a huge file";
    case Special::DeepJson: return "deeply nested JSON";
    case Special::Empty: return "an empty file";
    case Special::LinkLoop: return "a loop of links";
  }
  return "?";
}

void makeSpecial(const std::string& path, Special s, unsigned long long hugeBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A link or FIFO cannot be created over an existing name.
  fs::remove_all(path, ec);
  switch (s) {
    case Special::Fifo: ::mkfifo(path.c_str(), 0644); break;
    case Special::DevZero: fs::create_symlink("/dev/zero", path); break;
    case Special::Folder: fs::create_directories(path + "/inside"); break;
    case Special::Huge:
      // The stream closes at the end of this statement, so the file exists before it is stretched;
      // the bytes after the brace read as zeros.
      std::ofstream(path, std::ios::binary).put('{');
      fs::resize_file(path, hugeBytes);  // sparse: nothing is written
      break;
    case Special::DeepJson: {
      const std::size_t depth = 100000;
      std::ofstream(path, std::ios::binary) << std::string(depth, '[') << std::string(depth, ']');
      break;
    }
    case Special::Empty: std::ofstream(path, std::ios::binary).flush(); break;
    case Special::LinkLoop:
      // The partner link has its own name, which the removal above does not cover.
      fs::remove(path + ".loop", ec);
      // Targets are bare file names, resolved in the link's own folder: x points to x.loop and
      // x.loop back to x.
      fs::create_symlink(fs::path(path).filename().string() + ".loop", path);
      fs::create_symlink(fs::path(path).filename(), path + ".loop");
      break;
  }
}

}  // namespace qb::test
