#pragma once
// Helpers shared by the test programs.
#include <string>

#include "engine/core/World.h"

namespace qb::test {

/// A fresh empty folder for one test (under the build's test-tmp folder, or /tmp).
std::string makeTempDir(const std::string& tag);

/// The whole content of the file at `path` (empty when it cannot be read).
std::string slurp(const std::string& path);

/// Runs `n` frames of `frameSeconds` each.
void runFrames(World& w, int n, float frameSeconds = 1.0f / 60.0f);
/// Runs frames of `frameSeconds` until at least `seconds` of game time passed.
void runSeconds(World& w, double seconds, float frameSeconds = 1.0f / 60.0f);

}  // namespace qb::test
