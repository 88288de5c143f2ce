#pragma once
// Which build this program is, as replays record it.
#include <string>

namespace game {

/// The build this program is: the project's version and the source commit it was built from
/// ("0.1-3395867abcde", "-dirty" when the tree had changes).
const std::string& buildId();

}  // namespace game
