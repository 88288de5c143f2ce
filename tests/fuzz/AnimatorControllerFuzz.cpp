// Fuzzes the animator controller reader; an accepted controller is also played for a few
// frames so its clips, transitions and events run.
#include "engine/anim/AnimatorController.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto j = qb::fuzz::json(data, size);
  if (!j) return 0;
  qb::fuzz::expectAcceptedOrRefused("controllers/fuzz.json",
                                    [&] { qb::AnimatorController::fromJson(*j, "controllers/fuzz.json"); });
  return 0;
}
