/*
 * Leaves the registry untouched, since the function body is empty.
 */
#include "engine/input/RegisterInput.h"

namespace qb {

void registerInputComponents(ComponentRegistry&) {}

}  // namespace qb
