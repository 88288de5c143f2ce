#pragma once
// Finding data files. Paths in data are relative to the asset roots: first the folder the
// build writes compiled assets to (atlases, sounds), then the source assets folder.
#include <optional>

#include <string>
#include <vector>
#include "engine/core/FileRead.h"

namespace qb::assets {

/// Replaces the list of roots searched, in order.
void setRoots(std::vector<std::string> roots);
/// The roots searched, in order.
const std::vector<std::string>& roots();
/// Full path of an asset, or "" when no root holds it. Absolute paths are returned as they are.
std::string resolve(const std::string& relative);
/// Full path of whatever stands first at `relative` in the roots (a file, a folder, a FIFO, a
/// loop of links; a dangling link counts as nothing), or "" when nothing does.
std::string locate(const std::string& relative);
/// The whole file as text, read from what stands first at the path (see locate), or nothing when missing, unreadable or
/// larger than `maxBytes` or not a regular file (`problem` then says why; "" when no root holds anything there).
std::optional<std::string> readText(const std::string& relative, std::size_t maxBytes = kMaxDataFileBytes,
                                    std::string* problem = nullptr);
/// The roots a build uses by default (compiled assets, then the source folder), and a folder
/// named "assets" beside the executable when present.
std::vector<std::string> defaultRoots(const std::string& executablePath);

}  // namespace qb::assets
