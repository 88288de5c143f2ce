#pragma once
// Helpers shared by the test programs.
#include <string>

#include "engine/core/World.h"

namespace qb::test {

/// A fresh empty folder for one test (under the build's test-tmp folder, or /tmp).
std::string makeTempDir(const std::string& tag);

/// The whole content of the file at `path` (empty when it cannot be read).
std::string slurp(const std::string& path);

/// What a hostile folder may hold where a reader expects a file.
enum class Special { Fifo, DevZero, Folder, Huge, DeepJson, Empty, LinkLoop };
/// Every kind of Special, for tables of cases.
inline constexpr Special kSpecials[] = {Special::Fifo,     Special::DevZero, Special::Folder,  Special::Huge,
                                        Special::DeepJson, Special::Empty,   Special::LinkLoop};
/// Its name in test output.
const char* specialName(Special s);
/// Puts that at `path`: a FIFO with no writer, a link to /dev/zero, a folder, a sparse file of
/// `hugeBytes`, JSON nested 100,000 levels deep, an empty file, or a link to a link back to it.
void makeSpecial(const std::string& path, Special s, unsigned long long hugeBytes = 1ull << 32);

/// Runs `n` frames of `frameSeconds` each.
void runFrames(World& w, int n, float frameSeconds = 1.0f / 60.0f);
/// Runs frames of `frameSeconds` until at least `seconds` of game time passed.
void runSeconds(World& w, double seconds, float frameSeconds = 1.0f / 60.0f);

}  // namespace qb::test
