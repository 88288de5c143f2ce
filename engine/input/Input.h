#pragma once
// Short reads of the current world's game keys, for component code:
//
//   if (input::held("A")) JoysHor = -1;
//   if (input::pressed("Q")) ...
//
// Names are the game keys ("A", "D", "W", "S", "space", "1", "2", "F", "Q", "T", "R", ...), case
// does not matter. With no input module in the world every key reads as not held. The rules for
// frame code and physics-step code are InputSystem's (see InputSystem.h).
#include <string_view>

namespace qb::input {

/// The key is held.
bool held(std::string_view key);
/// The key went down (this frame, or in physics-step code: seen by this step).
bool pressed(std::string_view key);
/// The key went up (same rule as pressed).
bool released(std::string_view key);

}  // namespace qb::input
