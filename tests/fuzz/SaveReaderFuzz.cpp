// Fuzzes the save reader. Half of the inputs are raw files; the other half are patches laid
// over a good file image, so the fuzzer also reaches the value checks behind the fixed bytes.
// Whatever the reader accepts must be exactly what the writer would write for that record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/settings/SaveData.h"

namespace {

void check(std::string_view bytes) {
  std::string problem;
  const auto record = game::SaveData::decode(bytes, &problem);
  if (record) {
    if (game::SaveData::encode(*record) != bytes) std::abort();  // accepted something never written
  } else if (problem.empty()) {
    std::abort();  // a refusal always says why
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    check(rest);
    return 0;
  }
  // Patches: (offset, value) byte pairs over the image of a good record.
  static const std::string good = [] {
    game::MyPlayerData d;
    d.MyItemSlot = {7, 48, 32};
    d.numberOfdream(1234);
    return game::SaveData::encode(d);
  }();
  std::string image = good;
  for (std::size_t k = 0; k + 1 < rest.size(); k += 2) {
    const auto at = static_cast<std::uint8_t>(rest[k]) + (data[0] & 2 ? 256u : 0u);
    if (at < image.size()) image[at] = rest[k + 1];
  }
  check(image);
  return 0;
}
