// Fuzzes the preference store's reader: the input is prefs.json in a scratch folder. A damaged
// file reads as empty and is set aside; the store then still writes and reads back.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/Prefs.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    // In memory where there is such a folder: every write is flushed to storage.
    std::error_code ec;
    const std::string base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string d = base + "/qb-fuzz-prefs-" + std::to_string(::getpid());
    std::filesystem::create_directories(d);
    return d;
  }();
  std::filesystem::remove(dir + "/prefs.json.bad");
  {
    std::ofstream out(dir + "/prefs.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qb::fuzz::expectAcceptedOrRefused("prefs.json", [&] {
    qb::Prefs prefs(dir);
    prefs.getInt("stage");
    if (!prefs.setInt("fuzz", 7) || qb::Prefs(dir).getInt("fuzz") != 7) std::abort();
  });
  return 0;
}
