#pragma once
// The persistent data folder: on Linux $XDG_DATA_HOME/quillbarrow (an empty or relative value
// counts as unset: ~/.local/share/quillbarrow), in a browser the page's persistent storage,
// elsewhere SDL's preference path; --data-dir overrides it.
#include <string>

namespace qb {

/// The folder for a platform; `override` (from --data-dir) wins when not empty. Not created.
std::string dataFolderPath(const std::string& override = "");
/// The Linux rule alone, from the two environment values (exposed for tests).
std::string linuxDataFolder(const char* xdgDataHome, const char* home);
/// The folder this run keeps its files in (set by the app at start; tests set their own).
const std::string& persistentDataPath();
void setPersistentDataPath(std::string folder);

}  // namespace qb
