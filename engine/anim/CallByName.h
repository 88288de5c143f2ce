#pragma once
// Calling a registered operation by name on every component of one object that has it: how
// clip events and sequence markers reach the game's code.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/OpArg.h"

namespace qb {

class GameObject;

/// Calls operation `op` with `arg` on each component of `go` whose class registers it, in
/// component order. Components added by the calls are not visited; components that are gone
/// by their turn are skipped. Returns how many components were called.
int callOperationOnObject(GameObject& go, const std::string& op, const OpArg& arg = {});

/// "3", "0.5", "\"text\"" or "" (no argument): an argument as written in messages.
std::string describeOpArg(const OpArg& arg);

/// Reads an operation argument from data: null is none, then a whole number (true/false as
/// 1/0), a float or a string. Throws DataError naming `where` for anything else.
OpArg readOpArg(const nlohmann::json& j, const std::string& where);

}  // namespace qb
