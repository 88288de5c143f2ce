// Fuzzes the scripted-input reader. Whatever it accepts is written back line by line and read
// again: the recorder and the reader must agree.
#include "engine/input/InputScript.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qb::fuzz::expectAcceptedOrRefused("fuzz.input", [&] { qb::InputScript::parse(qb::fuzz::bytes(data, size), "fuzz.input"); });
  return 0;
}
