#pragma once
// The save file: one 314-byte binary object stream holding the MyPlayerData record, in the
// persistent data folder as "quillbarrow.quillbarrow". Every user loads the record, changes its
// fields and saves it whole; the file is the only shared copy.
//
// Failures never stop play: a damaged file is set aside as "quillbarrow.quillbarrow.bad" and the
// launch backup ("quillbarrow.quillbarrow.backup") or the defaults take its place; a folder that
// cannot be written logs one error and raises a flag for the HUD.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/WebPage.h"
#include "game/settings/MyPlayerData.h"

namespace game {

/// Where the last LoadState found its record.
enum class SaveSource {
  NoFile,           ///< no save file yet (first launch): the defaults
  File,             ///< the save file
  Backup,           ///< the save file was damaged; the launch backup was restored
  DamagedDefaults,  ///< the save file was damaged and no good backup exists: the defaults
  Unreadable,       ///< the file exists but could not be read (left in place): the defaults
  NoFolder,         ///< no persistent data folder is set: the defaults
};

/// What the player is told about a damaged save, on screen until they acknowledge it.
enum class SaveNotice {
  None = 0,            ///< nothing to tell
  BackupRestored = 1,  ///< the damaged save was set aside and the launch backup put in its place
  StartedAfresh = 2,   ///< the damaged save was set aside and there was no good backup: the defaults
};

class SaveData {
 public:
  /// Size of every save file, bytes.
  static constexpr std::size_t kFileSize = 314;

  /// The stored record, or the defaults when there is none or it cannot be used (see SaveSource).
  static MyPlayerData LoadState();
  /// What LoadState would give, read without writing, moving or removing any file (safe beside
  /// a game playing on the same folder); lastLoadSource() says where it came from and `problem`
  /// why the file could not be used.
  static MyPlayerData PeekState(std::string* problem = nullptr);
  /// Replaces the save file with a copy of `newdata`. Costs the frame only the copy: the file is
  /// replaced atomically on a writer thread (loads see the new record at once) and flushed to
  /// storage at the next flushPendingFiles(). A write that fails leaves the old file whole and
  /// shows in saveFailed().
  static void SaveState(const MyPlayerData& newdata);
  /// Waits until every save made so far is on its file (the app calls it before flushing files
  /// to storage; the save commands and tests call it before reading the file).
  static void waitForSaves();
  /// Copies a good save file to the backup the loader falls back on. Called once at launch after
  /// a good load; false (nothing changed) when there is no good save file or the copy failed.
  static bool KeepBackup();

  /// Full path of the save file: the persistent data folder followed by "/quillbarrow.quillbarrow".
  static std::string savePath();
  /// Where a damaged save file is set aside.
  static std::string badPath();
  /// The launch backup.
  static std::string backupPath();

  /// The file image of a record, kFileSize bytes.
  static std::string encode(const MyPlayerData& data);
  /// The record in a file image, or nothing (and `problem` says why) unless `bytes` is exactly the
  /// layout: every fixed byte as written, booleans 0 or 1, floats finite.
  static std::optional<MyPlayerData> decode(std::string_view bytes, std::string* problem = nullptr);

  /// How the last LoadState went.
  static SaveSource lastLoadSource();
  /// The last save written failed (cleared by the next one that succeeds).
  static bool saveFailed();
  /// Why the last save failed, in a player's words ("the disk is full", "the data folder is not
  /// writable", "a folder stands where the save file belongs"); "" when it did not fail.
  static std::string saveProblem();
  /// True once for each run of failed saves: the HUD shows its message when this says so.
  static bool takeSaveFailedNotice();

  /// The damaged-save notice waiting for the player: this run's, or one an earlier run left
  /// unacknowledged (kept in the "saveNotice" preference so quitting does not lose it).
  static SaveNotice pendingNotice();
  /// The notice in the player's words, one sentence ("Your save could not be read; ...").
  static std::string noticeText(SaveNotice notice);
  /// The player has read the notice: it is not shown again.
  static void acknowledgeNotice();

 private:
  static const std::string DATA_PATH;
};

/// The preference keys: integers in the world's preference store, 0 when absent.
namespace prefkeys {

inline constexpr const char* kStage = "stage";    ///< dungeon stage of the run: 0 (never set) or 1 to 8
inline constexpr const char* kSky = "sky";        ///< sky backdrop chosen in the hub, 1 to 5
inline constexpr const char* kReward = "reward";  ///< outstanding continue, see Reward
/// A damaged save the player has not acknowledged yet: a SaveNotice value, 0 when none.
inline constexpr const char* kSaveNotice = "saveNotice";

/// Values of "reward": how the outstanding continue was obtained.
enum Reward : int {
  kRewardNone = 0,    ///< no continue outstanding
  kRewardVideo = 1,   ///< promised to watch a rewarded video at the next game over
  kRewardDreams = 2,  ///< paid with dreams
};

// Display and comfort settings kept beside the save record (its layout has no room for them).
inline constexpr const char* kShakeStrength = "shakeStrength";      ///< screen shake, 0 to 100 %; absent is 100
inline constexpr const char* kFewerFlashes = "fewerFlashes";        ///< 1: full-screen flashes are capped
inline constexpr const char* kFullscreen = "fullscreen";            ///< 1 fills the screen (a page: at the first tap)
inline constexpr const char* kWholeScaling = "wholeNumberScaling";  ///< desktop: whole-number scaling; absent is on
inline constexpr const char* kFlashesAsked = "flashesAsked";  ///< 1: the first launch's fewer-flashes question was put
inline constexpr int kShakeStrengthAbsent = 100;              ///< what an absent "shakeStrength" reads as
inline constexpr int kWholeScalingAbsent = 1;                 ///< what an absent "wholeNumberScaling" reads as
/// What an absent "fullscreen" reads as: on in a browser page (fullscreen at the first tap), off on a desktop.
inline constexpr int kFullscreenAbsent = qb::kInBrowser ? 1 : 0;
/// 1: a damaged run history was set aside and the player has not read the notice yet.
inline constexpr const char* kRunsNotice = "runsNotice";
inline constexpr const char* kRunTimer = "runTimer";  ///< 1: the run's time shows on the HUD; absent is off
inline constexpr const char* kVibration =
    "vibration";  ///< 1: short vibrations on; absent is on where the device can vibrate

/// The value of a key in the current world's store; 0 when absent or when no store is attached.
int get(const char* key);
/// The value of a key, or `fallback` when the key is absent or no store is attached.
int getOr(const char* key, int fallback);
/// Stores a value; false (logged) when no store is attached or the write failed.
bool set(const char* key, int value);
/// The stage to set up: the stored "stage", where 0 (never set) counts as stage 1.
int stageNumber();

}  // namespace prefkeys

}  // namespace game
