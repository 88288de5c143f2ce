// Fuzzes the run history reader: it refuses with a reason, or what it accepts writes back to a
// file it reads back and writes the same.
#include <cstdlib>
#include <string>

#include "game/runs/RunHistory.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem;
  const auto h = game::RunHistory::decode(std::string(qb::fuzz::bytes(data, size)), &problem);
  if (!h) {
    if (problem.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const auto again = game::RunHistory::decode(h->encode(), &problem);
  // Times are written to the millisecond: one round of writing settles a file for good.
  if (!again || again->encode() != h->encode()) std::abort();
  return 0;
}
