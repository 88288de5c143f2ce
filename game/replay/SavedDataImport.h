#pragma once
// Files the player brings in from outside (the page's import): a save or a replay, read strictly
// before anything is written. A bad file is refused with one line and nothing changes; a save
// taken in keeps the one it replaces as "quillbarrow.quillbarrow.before-import".
#include <string>

namespace game {

/// What an import did.
struct ImportResult {
  bool ok = false;
  /// One line for the player: what was taken in, or why the file was refused.
  std::string line;
  /// A save was taken in (the game should start again from the title to use it).
  bool save = false;
};

/// Takes in the file at `path` (named `shownName` to the player) into the data folder `dataDir`:
/// a save (exactly a save file's layout) or a replay this build can play.
ImportResult importSavedFile(const std::string& path, const std::string& shownName, const std::string& dataDir);

/// Where the save in use is kept when an imported one takes its place.
std::string beforeImportPath(const std::string& dataDir);

}  // namespace game
