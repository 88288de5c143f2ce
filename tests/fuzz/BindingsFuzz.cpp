// Fuzzes the bindings reader: it returns false with a reason, or bindings.
#include <cstdlib>

#include "engine/input/Bindings.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qb::fuzz::expectAcceptedOrRefused("bindings.json", [&] {
    qb::Bindings b;
    std::string error;
    if (!qb::Bindings::parse(qb::fuzz::bytes(data, size), "bindings.json", b, error) && error.empty()) std::abort();
  });
  return 0;
}
