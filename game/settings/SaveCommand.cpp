#include "game/settings/SaveCommand.h"

#include <iostream>
#include <sstream>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Prefs.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {

// What "save show" found. It reads only: a damaged file is dealt with by the game's next start.
std::string sourceText(SaveSource s, const std::string& problem) {
  switch (s) {
    case SaveSource::NoFile: return "no save file yet; these are the defaults";
    case SaveSource::File: return "read from the save file";
    case SaveSource::Backup:
      return "the save file is damaged (" + problem +
             "); this is the backup, which the game restores at its next start";
    case SaveSource::DamagedDefaults:
      return "the save file is damaged (" + problem +
             ") and there is no good backup; the game sets it aside at its next start and uses these defaults";
    case SaveSource::Unreadable: return "the save file cannot be read (" + problem + "); these are the defaults";
    case SaveSource::NoFolder: return "no data folder; these are the defaults";
  }
  return "?";
}

const char* yesNo(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string describeRecord(const MyPlayerData& d) {
  std::ostringstream s;
  s << "passTutorial: " << yesNo(d.passTutorial()) << "\n"
    << "is60FPS: " << yesNo(d.is60FPS) << "\n"
    << "isFPSdebug: " << yesNo(d.isFPSdebug) << "\n"
    << "isJumpButton: " << yesNo(d.isJumpButton) << "\n"
    << "MyItemSlot: " << d.MyItemSlot[0] << ", " << d.MyItemSlot[1] << ", " << d.MyItemSlot[2] << "\n"
    << "MusVol: " << d.MusVol << "\n"
    << "AmVol: " << d.AmVol << "\n"
    << "EffVol: " << d.EffVol << "\n"
    << "QualSet: " << d.QualSet << "\n"
    << "NumberOfDream: " << d.numberOfdream() << "\n"
    << "TempNumberOfDream: " << d.tempNumberOfDream() << "\n";
  return s.str();
}

int runSaveCommand(const qb::AppConfig& config, const std::string& dataDir, std::ostream& out, std::ostream& err) {
  const auto& words = config.positional;
  if (words.size() != 2 || words[0] != "save" || (words[1] != "show" && words[1] != "reset")) return -1;
  qb::setPersistentDataPath(dataDir);

  if (words[1] == "show") {
    // No lock: a game may be playing on this folder, and reading disturbs nothing of it.
    std::string problem;
    const MyPlayerData record = SaveData::PeekState(&problem);
    out << "save file: " << SaveData::savePath() << " (" << sourceText(SaveData::lastLoadSource(), problem) << ")\n";
    // What the player is (or, at the game's next start, will be) told on screen.
    SaveNotice notice = static_cast<SaveNotice>(qb::Prefs::peek(dataDir, prefkeys::kSaveNotice));
    if (SaveData::lastLoadSource() == SaveSource::Backup) notice = SaveNotice::BackupRestored;
    if (SaveData::lastLoadSource() == SaveSource::DamagedDefaults) notice = SaveNotice::StartedAfresh;
    if (notice == SaveNotice::BackupRestored || notice == SaveNotice::StartedAfresh)
      out << "notice: " << SaveData::noticeText(notice) << " (shown at the title and in the hub until acknowledged)\n";
    out << describeRecord(record);
    return 0;
  }

  // A folder that does not exist yet is made, as the game makes it.
  if (!qb::makeFolders(dataDir)) {
    err << "quillbarrow: cannot create the data folder " << dataDir << "\n";
    return 1;
  }
  // Writing takes the folder like a game does, so it never replaces the save of a game in play.
  qb::DataFolderLock lock;
  std::string lockError;
  if (lock.take(dataDir, &lockError) == qb::DataFolderLock::Result::Busy) {
    err << "quillbarrow: " << lockError << "\n";
    return 2;
  }
  // The process ends right after, so the new file is flushed to storage here.
  SaveData::SaveState(MyPlayerData());
  SaveData::waitForSaves();
  if (SaveData::saveFailed() || !qb::flushPendingFiles()) {
    const std::string why = SaveData::saveProblem();
    err << "quillbarrow: the save file " << SaveData::savePath() << " could not be written"
        << (why.empty() ? "" : " (" + why + ")") << "\n";
    return 1;
  }
  out << "save file: " << SaveData::savePath() << " reset to the defaults\n" << describeRecord(MyPlayerData());
  return 0;
}

int runSaveCommand(const qb::AppConfig& config, const std::string& dataDir) {
  return runSaveCommand(config, dataDir, std::cout, std::cerr);
}

}  // namespace game
