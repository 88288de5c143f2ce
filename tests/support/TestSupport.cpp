#include "tests/support/TestSupport.h"

#include <fstream>
#include <iterator>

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
  static std::atomic<int> counter{0};
  const char* base = std::getenv("QB_TEST_TMP");
  std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path() / "qb-tests";
  std::filesystem::path dir =
      root / (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void runFrames(World& w, int n, float frameSeconds) {
  for (int i = 0; i < n; ++i) w.tick(frameSeconds);
}

void runSeconds(World& w, double seconds, float frameSeconds) {
  const double end = w.time().frameTime + seconds - 1e-9;
  while (w.time().frameTime < end) w.tick(frameSeconds);
}

}  // namespace qb::test
