/*
 * Decides by a file's first bytes whether it is a replay or a possible save, checks it in full,
 * and only then writes it into the data folder. Each way out fills in one line for the player, and
 * `ok` is set only after the write has succeeded.
 */
#include "game/replay/SavedDataImport.h"

#include <filesystem>

#include "engine/core/DataError.h"
#include "engine/core/FileRead.h"
#include "engine/platform/AtomicFile.h"
#include "game/replay/BuildId.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/RunRecorder.h"
#include "game/settings/SaveData.h"

namespace game {

std::string beforeImportPath(const std::string& dataDir) { return dataDir + "/quillbarrow.quillbarrow.before-import"; }

ImportResult importSavedFile(const std::string& path, const std::string& shownName, const std::string& dataDir) {
  ImportResult r;
  const qb::FileRead read = qb::readRegularFile(path, ReplayFile::kMaxFileBytes);
  if (read.status == qb::ReadStatus::TooBig) {
    r.line = shownName + " was not imported: it is far larger than a save or a replay";
    return r;
  }
  if (!read) {
    r.line = shownName + " was not imported: it could not be read";
    return r;
  }
  const std::string& bytes = read.bytes;
  // A file that begins with the magic is judged as a replay only; if it is damaged it is refused,
  // not tried as a save.
  if (bytes.rfind(ReplayFile::kMagic, 0) == 0) {
    try {
      const ReplayFile f = ReplayFile::parse(bytes, shownName);
      if (f.build != buildId()) {
        r.line = shownName + " was not imported: made by build " + f.build + ", this is build " + buildId();
        return r;
      }
      std::error_code ec;
      std::filesystem::create_directories(RunRecorder::folderOf(dataDir), ec);
      std::string why;
      // Stored under the name the replay's own contents give, not the player's file name, so
      // listReplays sorts it by its start time.
      if (!qb::writeFileAtomic(RunRecorder::folderOf(dataDir) + "/" + f.fileName(), bytes, &why)) {
        r.line = shownName + " was not imported: " + why;
        return r;
      }
      r.ok = true;
      r.line = "Replay imported: the run of " + f.started + " (seed " + std::to_string(f.seed) + ")";
      return r;
    } catch (const qb::DataError& e) {
      // Cuts the leading file name and the two characters after it, as the name is already in the
      // line. This relies on parse beginning its messages that way.
      r.line = shownName + " was not imported: " + std::string(e.what()).substr(shownName.size() + 2);
      return r;
    }
  }
  std::string why;
  // The size is tested first, so decode sees only data of the right length. For a wrong size `why`
  // stays empty, and the line leaves the bracket out.
  if (bytes.size() != SaveData::kFileSize || !SaveData::decode(bytes, &why)) {
    r.line = shownName + " was not imported: it is neither a Quillbarrow save nor a replay" +
             (bytes.size() == SaveData::kFileSize ? " (" + why + ")" : "");
    return r;
  }
  // The save in use is kept first; without that copy nothing is replaced.
  SaveData::waitForSaves();
  // Read only after pending saves are done, so the copy holds the latest one and no late write
  // lands on top of the import.
  const std::string current = dataDir + "/quillbarrow.quillbarrow";
  const qb::FileRead old = qb::readRegularFile(current, SaveData::kFileSize * 4);
  if (old && !qb::writeFileAtomic(beforeImportPath(dataDir), old.bytes, &why)) {
    r.line = shownName + " was not imported: the save in use could not be kept (" + why + ")";
    return r;
  }
  if (!qb::writeFileAtomic(current, bytes, &why)) {
    r.line = shownName + " was not imported: " + why;
    return r;
  }
  // `save` is set only here; it is what makes qb_import_file load the title again, which a replay
  // does not need.
  r.ok = r.save = true;
  r.line = "Save imported; the one it replaced is kept as a backup";
  return r;
}

}  // namespace game
