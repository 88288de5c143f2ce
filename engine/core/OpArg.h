#pragma once
// The optional argument of an operation called by name (buttons, clip events, sequence markers).
#include <string>
#include <variant>

namespace qb {

/// No argument, a whole number, a float or a string.
using OpArg = std::variant<std::monostate, int, float, std::string>;

}  // namespace qb
