/*
 * Forwards key queries to the current InputSystem; with none, the && stops before the null pointer
 * is used and gives false.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace qb::input {

bool held(std::string_view key) {
  InputSystem* in = InputSystem::current();
  return in && in->keyHeld(key);
}

bool pressed(std::string_view key) {
  InputSystem* in = InputSystem::current();
  return in && in->keyDown(key);
}

bool released(std::string_view key) {
  InputSystem* in = InputSystem::current();
  return in && in->keyUp(key);
}

}  // namespace qb::input
