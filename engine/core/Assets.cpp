/*
 * Finds data files by trying a relative path under each root folder in order, and reads whole
 * files as text. The root list is one static shared by the whole process. It is first built
 * without an executable path, so a folder beside the executable joins it only when setRoots is
 * handed a list that holds it.
 */
#include "engine/core/Assets.h"

#include <filesystem>

namespace qb::assets {
namespace fs = std::filesystem;
namespace {
std::vector<std::string>& rootList() {
  static std::vector<std::string> r = defaultRoots("");
  return r;
}
}  // namespace

void setRoots(std::vector<std::string> roots) { rootList() = std::move(roots); }
const std::vector<std::string>& roots() { return rootList(); }

// Only a regular file counts here, so a folder of that name in an earlier root is passed over and
// the search goes on; locate stops at it instead.
std::string resolve(const std::string& rel) {
  if (rel.empty()) return "";
  fs::path p(rel);
  if (p.is_absolute()) return fs::exists(p) ? rel : "";
  // Data never climbs out of the asset roots.
  for (const auto& part : p)
    if (part == "..") return "";
  std::error_code ec;
  for (const auto& r : rootList()) {
    fs::path full = fs::path(r) / p;
    if (fs::is_regular_file(full, ec)) return full.string();
  }
  return "";
}

std::string locate(const std::string& rel) {
  // Joined to a root, an empty path would name the root folder itself, which would count as found.
  if (rel.empty()) return "";
  fs::path p(rel);
  auto standing = [](const fs::path& at) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a loop of links gets past this test; the status
    // call below then follows the link.
    if (!fs::exists(fs::symlink_status(at, ec))) return false;
    ec.clear();
    (void)fs::status(at, ec);  // a dangling link is nothing; a loop is something
    return !ec || ec == std::errc::too_many_symbolic_link_levels;
  };
  if (p.is_absolute()) return standing(p) ? rel : "";
  for (const auto& part : p)
    if (part == "..") return "";
  for (const auto& r : rootList()) {
    fs::path full = fs::path(r) / p;
    if (standing(full)) return full.string();
  }
  return "";
}

std::optional<std::string> readText(const std::string& rel, std::size_t maxBytes, std::string* problem) {
  // What stands first is what is read: a FIFO or a folder there is told as such, not passed over.
  const std::string full = locate(rel);
  if (full.empty()) return std::nullopt;
  FileRead r = readRegularFile(full, maxBytes);
  if (!r) {
    if (problem) *problem = r.problem;
    return std::nullopt;
  }
  return std::move(r.bytes);
}

// The order of pushing is the order of searching: a file beside the executable hides one of the
// same path in the later roots.
std::vector<std::string> defaultRoots(const std::string& exe) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!exe.empty()) {
    fs::path beside = fs::path(exe).parent_path() / "assets";
    if (fs::is_directory(beside, ec)) out.push_back(beside.string());
  }
#ifdef QB_BUILD_ASSETS
  out.push_back(QB_BUILD_ASSETS);
#endif
#ifdef QB_SOURCE_ASSETS
  out.push_back(QB_SOURCE_ASSETS);
#endif
  return out;
}

}  // namespace qb::assets
