// Fuzzes the sequence reader.
#include "engine/anim/Sequence.h"
#include "tests/fuzz/FuzzSupport.h"

// Text that does not parse is skipped; a value of any JSON shape goes on to the reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto j = qb::fuzz::json(data, size);
  if (!j) return 0;
  qb::fuzz::expectAcceptedOrRefused("sequences/fuzz.json", [&] { qb::Sequence::fromJson(*j, "sequences/fuzz.json"); });
  return 0;
}
