// bench-libs: game
// The save file. LoadState of the 314-byte file runs at every sound play: goal under 20 us.
// A save runs on the frame that asks for it: goal never more than 1 ms (the file is replaced on
// a writer thread and flushed to storage later, at a scene load, quit or going to the
// background; both measured apart below).
// The folder is QB_BENCH_DIR when set (to measure on the device's own storage), else /tmp.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "game/settings/SaveData.h"

namespace {

std::string benchFolder(const char* tag) {
  const char* base = std::getenv("QB_BENCH_DIR");
  const std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
  const auto dir = root / ("qb-bench-" + std::string(tag) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

game::MyPlayerData sample() {
  game::MyPlayerData d;
  d.MyItemSlot = {7, 36, 0};
  d.numberOfdream(420);
  d.tempNumberOfDream(17);
  d.MusVol = 0.7f;
  return d;
}

void BM_LoadState(benchmark::State& state) {
  const std::string dir = benchFolder("load");
  qb::setPersistentDataPath(dir);
  game::SaveData::SaveState(sample());
  qb::flushPendingFiles();
  for (auto _ : state) benchmark::DoNotOptimize(game::SaveData::LoadState());
  if (game::SaveData::lastLoadSource() != game::SaveSource::File) state.SkipWithError("the save file was not read");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadState)->Unit(benchmark::kMicrosecond);

// The frame's part of a save: write a temporary file and rename it over the old one.
void BM_SaveState(benchmark::State& state) {
  const std::string dir = benchFolder("save");
  qb::setPersistentDataPath(dir);
  game::MyPlayerData d = sample();
  int n = 0;
  std::vector<double> took;
  took.reserve(1 << 16);
  for (auto _ : state) {
    d.tempNumberOfDream(++n);  // a dream picked up
    const auto start = std::chrono::steady_clock::now();
    game::SaveData::SaveState(d);
    took.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  // "Never more than 1 ms": the slowest saves of the run, microseconds of wall time.
  std::sort(took.begin(), took.end());
  if (!took.empty()) {
    state.counters["p99_us"] = took[took.size() * 99 / 100];
    state.counters["worst_us"] = took.back();
  }
  game::SaveData::waitForSaves();
  if (game::SaveData::saveFailed()) state.SkipWithError("the save failed");
  if (game::SaveData::LoadState().tempNumberOfDream() != n) state.SkipWithError("the last save is not on file");
  qb::flushPendingFiles();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveState)->Unit(benchmark::kMicrosecond);

// The writer thread's part: one save until it is on its file (never on a play frame).
void BM_SaveStateWritten(benchmark::State& state) {
  const std::string dir = benchFolder("written");
  qb::setPersistentDataPath(dir);
  game::MyPlayerData d = sample();
  int n = 0;
  for (auto _ : state) {
    d.tempNumberOfDream(++n);
    game::SaveData::SaveState(d);
    game::SaveData::waitForSaves();
  }
  qb::flushPendingFiles();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveStateWritten)->Unit(benchmark::kMicrosecond);

// A save and its flush to storage, as at a scene load, quit or going to the background.
void BM_SaveStateThenFlush(benchmark::State& state) {
  const std::string dir = benchFolder("flush");
  qb::setPersistentDataPath(dir);
  game::MyPlayerData d = sample();
  int n = 0;
  for (auto _ : state) {
    d.tempNumberOfDream(++n);
    game::SaveData::SaveState(d);
    game::SaveData::waitForSaves();
    qb::flushPendingFiles();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveStateThenFlush)->Unit(benchmark::kMicrosecond);

// The reader alone, without the file system.
void BM_Decode(benchmark::State& state) {
  const std::string image = game::SaveData::encode(sample());
  for (auto _ : state) benchmark::DoNotOptimize(game::SaveData::decode(image));
}
BENCHMARK(BM_Decode);

}  // namespace

BENCHMARK_MAIN();
