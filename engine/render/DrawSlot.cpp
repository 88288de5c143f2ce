/*
 * Numbers each default-constructed slot from one process-wide counter, starting at 1.
 */
#include "engine/render/DrawSlot.h"

namespace qb {

DrawSlot::DrawSlot() {
  static std::uint64_t counter = 0;
  serial = ++counter;
}

}  // namespace qb
