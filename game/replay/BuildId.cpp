/*
 * Builds the build string on the first call and returns that one copy by reference.
 */
#include "game/replay/BuildId.h"
#include "game/BuildIdValue.h"

namespace game {

const std::string& buildId() {
  static const std::string id = QB_BUILD_ID;
  return id;
}

}  // namespace game
