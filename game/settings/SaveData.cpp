#include "game/settings/SaveData.h"

#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/WebPage.h"
#include "game/items/Item.h"

namespace game {

const std::string SaveData::DATA_PATH = "/quillbarrow.quillbarrow";

namespace {

// The stream: serialization header, library, one class record with member names and types, the
// member values (the slot array by reference), the array record, end of message.
constexpr const char* kLibraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr const char* kClassName = "MyPlayerData";
constexpr std::array<const char*, 11> kMemberNames = {
    "_passTutorial", "is60FPS", "isFPSdebug", "isJumpButton",  "MyItemSlot",       "MusVol",
    "AmVol",         "EffVol",  "QualSet",    "NumberOfDream", "TempNumberOfDream"};

enum : std::uint8_t {
  kRecHeader = 0,
  kRecClassWithMembersAndTypes = 5,
  kRecMemberReference = 9,
  kRecMessageEnd = 11,
  kRecLibrary = 12,
  kRecArraySinglePrimitive = 15,
};
enum : std::uint8_t { kKindPrimitive = 0, kKindPrimitiveArray = 7 };
enum : std::uint8_t { kPrimBoolean = 1, kPrimInt32 = 8, kPrimSingle = 11 };
constexpr std::array<std::uint8_t, 11> kMemberKinds = {0, 0, 0, 0, kKindPrimitiveArray, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 11> kMemberTypes = {kPrimBoolean, kPrimBoolean, kPrimBoolean, kPrimBoolean,
                                                       kPrimInt32,   kPrimSingle,  kPrimSingle,  kPrimSingle,
                                                       kPrimSingle,  kPrimInt32,   kPrimInt32};
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kSlotArrayId = 3;
constexpr std::int32_t kSlotCount = 3;

// Where the values stand; every other byte is fixed.
constexpr std::size_t kOffBools = 258;   // _passTutorial, is60FPS, isFPSdebug, isJumpButton
constexpr std::size_t kOffFloats = 267;  // MusVol, AmVol, EffVol, QualSet
constexpr std::size_t kOffBank = 283;
constexpr std::size_t kOffRun = 287;
constexpr std::size_t kOffSlots = 301;

class Writer {
 public:
  void u8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
  void i32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int s = 0; s < 32; s += 8) u8(static_cast<std::uint8_t>(u >> s));
  }
  void f32(float v) { i32(static_cast<std::int32_t>(__builtin_bit_cast(std::uint32_t, v))); }
  // Length as 7 bits per byte, lowest first, high bit set when another byte follows.
  void str(std::string_view s) {
    std::size_t n = s.size();
    do {
      std::uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      u8(b);
    } while (n);
    out.append(s);
  }
  std::string out;
};

std::uint32_t readU32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::int32_t readI32(std::string_view b, std::size_t at) { return static_cast<std::int32_t>(readU32(b, at)); }
float readF32(std::string_view b, std::size_t at) { return __builtin_bit_cast(float, readU32(b, at)); }

// Which bytes hold values (the rest must match the layout exactly).
constexpr std::array<bool, SaveData::kFileSize> valueMask() {
  std::array<bool, SaveData::kFileSize> m{};
  for (std::size_t k = 0; k < 4; ++k) m[kOffBools + k] = true;
  for (std::size_t k = kOffFloats; k < kOffRun + 4; ++k) m[k] = true;
  for (std::size_t k = 0; k < 12; ++k) m[kOffSlots + k] = true;
  return m;
}
constexpr auto kValueMask = valueMask();

// The file image of the defaults: the reference for every fixed byte.
const std::string& layoutImage() {
  static const std::string image = SaveData::encode(MyPlayerData());
  return image;
}

std::string hexByte(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// Load problems are reported once each: every sound play loads the record, and a file that could
// not be set aside would otherwise fill the log.
void warnOnce(const std::string& text) {
  static std::string last;
  if (text == last) return;
  last = text;
  qb::log::warn(text);
}

SaveSource g_lastSource = SaveSource::NoFile;  // main thread only
SaveNotice g_notice = SaveNotice::None;        // main thread only: this run's damaged-save notice

// Keeps the notice for the player until they acknowledge it, across launches too.
void raiseNotice(SaveNotice notice) {
  g_notice = notice;
  if (qb::World::current() && qb::World::current()->prefs())
    prefkeys::set(prefkeys::kSaveNotice, static_cast<int>(notice));
}
std::atomic<bool> g_saveFailed{false};
std::atomic<bool> g_saveFailedNotice{false};

std::mutex g_problemMu;
std::string g_saveProblem;  // guarded by g_problemMu: written on the writer thread

// Why a save failed, in a player's words, from the writer's error and the state of the path.
std::string playerWords(const std::string& why, const std::string& path) {
  std::error_code ec;
  if (!path.empty() && std::filesystem::is_directory(path, ec)) return "a folder stands where the save file belongs";
  for (int full : {ENOSPC, EDQUOT})
    if (why.find(std::strerror(full)) != std::string::npos) return "the disk is full";
  if (qb::persistentDataPath().empty()) return "there is no data folder";
  if (!std::filesystem::is_directory(qb::persistentDataPath(), ec)) return "the data folder is missing";
  return "the data folder is not writable";
}

void reportSaveFailure(const std::string& why, const std::string& path = "") {
  {
    std::lock_guard lock(g_problemMu);
    g_saveProblem = playerWords(why, path);
  }
  if (!g_saveFailed.exchange(true)) {
    qb::log::error("the save record could not be written (", why, "); play goes on with the last saved record");
    g_saveFailedNotice = true;
  }
}

// Writes saves behind the frame: replacing a file can stall for milliseconds while the file
// system allocates and starts writeback, and a save must never cost the frame that long. Only
// the newest image per file matters, so saves that pile up while one is written collapse into
// one. Loads look here first, so they always see the newest save.
class SaveWriter {
 public:
  // The writer of this process; a forked child starts its own (threads do not survive a fork,
  // and the parent's lock may have been held at that moment, so the old writer is left alone).
  static SaveWriter& get() {
    SaveWriter*& current = slot();
    if (!existing()) {
      const bool first = current == nullptr;
      current = new SaveWriter();  // never deleted: it must outlive every save, even at exit
      owner() = ::getpid();
      if (first) {
        // Made before the exit hook so they are still there when it runs.
        qb::log::problemCount();
        qb::flushPendingFiles();
        std::atexit([] {
          if (SaveWriter* w = existing()) w->finishAtExit();
        });
      }
    }
    return *current;
  }
  // The writer of this process if one was started (loads in a process that never saves start none).
  static SaveWriter* existing() { return slot() && owner() == ::getpid() ? slot() : nullptr; }

  void submit(std::string path, std::string bytes) {
    if constexpr (!qb::kThreads) {
      write(path, bytes);  // a page has one thread: written (and synced to storage) right here
      return;
    }
    {
      std::lock_guard lock(mu_);
      pending_[std::move(path)] = std::move(bytes);
    }
    wake_.notify_one();
  }

  // The newest image saved for a file and not yet on it.
  std::optional<std::string> unwritten(const std::string& path) {
    std::lock_guard lock(mu_);
    if (auto it = pending_.find(path); it != pending_.end()) return it->second;
    if (busy_ && inFlightPath_ == path) return inFlightBytes_;
    return std::nullopt;
  }

  void waitIdle() {
    std::unique_lock lock(mu_);
    idle_.wait(lock, [&] { return pending_.empty() && !busy_; });
  }

 private:
  SaveWriter() {
    if constexpr (qb::kThreads) thread_ = std::thread([this] { run(); });
  }

  static void write(const std::string& path, const std::string& bytes) {
    std::string err;
    if (!qb::writeFileAtomic(path, bytes, &err, false)) reportSaveFailure(err, path);
    else if (g_saveFailed.exchange(false)) qb::log::info("the save record is written again");
  }

  void run() {
    std::unique_lock lock(mu_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !pending_.empty(); });
      if (pending_.empty()) return;  // stopping with nothing left
      auto node = pending_.extract(pending_.begin());
      inFlightPath_ = std::move(node.key());
      inFlightBytes_ = std::move(node.mapped());
      busy_ = true;
      lock.unlock();
      write(inFlightPath_, inFlightBytes_);
      lock.lock();
      busy_ = false;
      if (pending_.empty()) idle_.notify_all();
    }
  }

  // At exit: write what is left, stop, and flush it to storage (the app's own flush at quit may
  // have come before the last write).
  void finishAtExit() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    qb::flushPendingFiles();
  }

  std::mutex mu_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::map<std::string, std::string> pending_;
  std::string inFlightPath_;
  std::string inFlightBytes_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;  // started once everything above exists; none in a browser page

  static SaveWriter*& slot() {
    static SaveWriter* w = nullptr;
    return w;
  }
  static pid_t& owner() {
    static pid_t p = 0;
    return p;
  }
};

// A float the reader would refuse must never reach the file: the whole record would be lost at
// the next load. Such a value falls back to the field's default.
void keepFinite(float& v, float fallback, const char* name) {
  if (std::isfinite(v)) return;
  qb::log::warn("save record: ", name, " is not a finite number; saved as ", fallback);
  v = fallback;
}

}  // namespace

std::string SaveData::savePath() { return qb::persistentDataPath() + DATA_PATH; }
std::string SaveData::badPath() { return savePath() + ".bad"; }
std::string SaveData::backupPath() { return savePath() + ".backup"; }

std::string SaveData::encode(const MyPlayerData& d) {
  Writer w;
  w.out.reserve(kFileSize);
  w.u8(kRecHeader);
  w.i32(kRootId);
  w.i32(-1);  // header id
  w.i32(1);   // major version
  w.i32(0);   // minor version
  w.u8(kRecLibrary);
  w.i32(kLibraryId);
  w.str(kLibraryName);
  w.u8(kRecClassWithMembersAndTypes);
  w.i32(kRootId);
  w.str(kClassName);
  w.i32(static_cast<std::int32_t>(kMemberNames.size()));
  for (const char* name : kMemberNames) w.str(name);
  for (auto k : kMemberKinds) w.u8(k);
  for (auto t : kMemberTypes) w.u8(t);
  w.i32(kLibraryId);
  w.u8(d.passTutorial() ? 1 : 0);
  w.u8(d.is60FPS ? 1 : 0);
  w.u8(d.isFPSdebug ? 1 : 0);
  w.u8(d.isJumpButton ? 1 : 0);
  w.u8(kRecMemberReference);
  w.i32(kSlotArrayId);
  w.f32(d.MusVol);
  w.f32(d.AmVol);
  w.f32(d.EffVol);
  w.f32(d.QualSet);
  w.i32(d.numberOfdream());
  w.i32(d.tempNumberOfDream());
  w.u8(kRecArraySinglePrimitive);
  w.i32(kSlotArrayId);
  w.i32(kSlotCount);
  w.u8(kPrimInt32);
  for (int slot : d.MyItemSlot) w.i32(slot);
  w.u8(kRecMessageEnd);
  return std::move(w.out);
}

std::optional<MyPlayerData> SaveData::decode(std::string_view b, std::string* problem) {
  auto fail = [&](std::string why) -> std::optional<MyPlayerData> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  if (b.size() != kFileSize)
    return fail("it is " + std::to_string(b.size()) + " bytes long, not " + std::to_string(kFileSize));
  const std::string& image = layoutImage();
  for (std::size_t k = 0; k < kFileSize; ++k)
    if (!kValueMask[k] && b[k] != image[k])
      return fail("byte " + std::to_string(k) + " is " + hexByte(static_cast<unsigned char>(b[k])) +
                  " where the layout has " + hexByte(static_cast<unsigned char>(image[k])));
  for (std::size_t k = 0; k < 4; ++k) {
    const auto v = static_cast<unsigned char>(b[kOffBools + k]);
    if (v > 1) return fail(std::string(kMemberNames[k]) + " is " + hexByte(v) + ", not a boolean 0 or 1");
  }
  std::array<float, 4> f{};
  for (std::size_t k = 0; k < 4; ++k) {
    f[k] = readF32(b, kOffFloats + 4 * k);
    if (!std::isfinite(f[k])) return fail(std::string(kMemberNames[5 + k]) + " is not a finite number");
  }
  MyPlayerData d;
  d.passTutorial(b[kOffBools] == 1);
  d.is60FPS = b[kOffBools + 1] == 1;
  d.isFPSdebug = b[kOffBools + 2] == 1;
  d.isJumpButton = b[kOffBools + 3] == 1;
  d.MusVol = f[0];
  d.AmVol = f[1];
  d.EffVol = f[2];
  d.QualSet = f[3];
  d.numberOfdream(readI32(b, kOffBank));
  d.tempNumberOfDream(readI32(b, kOffRun));
  for (std::size_t k = 0; k < d.MyItemSlot.size(); ++k) d.MyItemSlot[k] = readI32(b, kOffSlots + 4 * k);
  return d;
}

namespace {

// The save path as bytes, or why it holds no record. Only a regular file of the record's size is
// read: anything else at the path (a folder, a FIFO, a device, a file of gigabytes) is damage
// like any other, set aside so the backup can take its place, and nothing waits on it.
enum class Found { Record, NoFile, Unreadable, Damaged };
Found readSavePath(const std::string& path, std::string& bytes, std::string& problem) {
  qb::FileRead read = qb::readRegularFile(path, SaveData::kFileSize);
  switch (read.status) {
    case qb::ReadStatus::Missing: return Found::NoFile;
    case qb::ReadStatus::Failed: problem = read.problem; return Found::Unreadable;
    case qb::ReadStatus::NotRegular:
    case qb::ReadStatus::TooBig: problem = read.problem; return Found::Damaged;
    case qb::ReadStatus::Ok: break;
  }
  bytes = std::move(read.bytes);
  return SaveData::decode(bytes, &problem) ? Found::Record : Found::Damaged;
}

// A save linked in from elsewhere (a synced folder) whose file is damaged: that file is moved to
// `bad` and the link stays, so the restored backup and every later save still land where the
// player keeps the save, and the damaged bytes are never written over. On another file system
// the file is moved aside in its own folder instead, and `bad` links to it. "" when it was moved.
std::string moveLinkedFileAside(const std::string& file, const std::string& bad) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A link to the set-aside name itself would have the restored backup written over the damage.
  if (fs::equivalent(file, bad, ec)) return "it is a link to " + bad + " itself";
  ec.clear();
  fs::rename(file, bad, ec);
  if (!ec) return "";
  if (ec != std::errc::cross_device_link) return ec.message();
  const fs::path beside = fs::absolute(fs::path(file + ".bad"), ec);
  ec.clear();
  fs::rename(file, beside, ec);
  if (ec) return ec.message();
  fs::remove(bad, ec);
  ec.clear();
  fs::create_symlink(beside, bad, ec);
  if (ec)
    qb::log::warn("save record: the damaged file is kept as ", beside.string(), " (", bad, ": ", ec.message(), ")");
  return "";
}

// A damaged save is set aside whole (the newest damaged file replaces an older one) so nothing
// ever writes over it; "" when it was, otherwise why not.
std::string setAside(const std::string& path, const std::string& bad) {
  std::error_code ec;
  // Through a link only to a file: a link to a device, a FIFO, a folder or nothing names nothing
  // of the player's, and is set aside itself.
  if (std::filesystem::is_symlink(path, ec)) {
    const std::string file = qb::writeTarget(path);
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return moveLinkedFileAside(file, bad);
  }
  ec.clear();
  // A folder cannot be renamed over a file: the older damaged file goes first.
  if (std::filesystem::is_directory(path, ec) && !std::filesystem::is_directory(bad, ec))
    std::filesystem::remove(bad, ec);
  ec.clear();
  std::filesystem::rename(path, bad, ec);
  return ec ? ec.message() : "";
}

// A slot holding no weapon of the catalogue (a hand-edited file: 1000, -3) reads as empty, so no
// user of the record ever meets an identifier it cannot look up. Logged once per value: every
// sound played loads the record.
MyPlayerData withValidSlots(MyPlayerData d) {
  for (std::size_t k = 0; k < d.MyItemSlot.size(); ++k) {
    const int id = d.MyItemSlot[k];
    if (id == 0 || (id >= Item::kFirstId && id <= Item::kLastId)) continue;
    warnOnce("save record: slot " + std::to_string(k) + " holds " + std::to_string(id) +
             ", which is no weapon (1 to 48); it reads as empty");
    d.MyItemSlot[k] = 0;
  }
  return d;
}

MyPlayerData loadRecord(bool readOnly, std::string* damage) {
  if (qb::persistentDataPath().empty()) {
    g_lastSource = SaveSource::NoFolder;
    if (!readOnly) warnOnce("save record: no persistent data folder is set; using the defaults");
    return MyPlayerData();
  }
  const std::string path = SaveData::savePath();
  SaveWriter* writer = SaveWriter::existing();
  if (auto unwritten = writer ? writer->unwritten(path) : std::nullopt) {
    if (auto record = SaveData::decode(*unwritten)) {  // our own image: always a record
      g_lastSource = SaveSource::File;
      return withValidSlots(*record);
    }
  }
  std::string bytes, problem;
  switch (readSavePath(path, bytes, problem)) {
    case Found::Record: g_lastSource = SaveSource::File; return withValidSlots(*SaveData::decode(bytes));
    case Found::NoFile:
      g_lastSource = SaveSource::NoFile;  // first launch: nothing is written until the first save
      return MyPlayerData();
    case Found::Unreadable:
      // Not damage: the file may be fine once it can be read, so it stays where it is.
      g_lastSource = SaveSource::Unreadable;
      if (damage) *damage = problem;
      if (!readOnly) warnOnce("save file " + path + " cannot be read (" + problem + "); using the defaults");
      return MyPlayerData();
    case Found::Damaged: break;
  }
  if (damage) *damage = problem;

  std::string backupProblem = "there is none";
  std::optional<MyPlayerData> backupRecord;
  const auto backup = qb::readFile(SaveData::backupPath(), nullptr, SaveData::kFileSize);
  if (backup) backupRecord = SaveData::decode(*backup, &backupProblem);
  g_lastSource = backupRecord ? SaveSource::Backup : SaveSource::DamagedDefaults;
  if (backupRecord) backupRecord = withValidSlots(*backupRecord);
  if (readOnly) return backupRecord ? *backupRecord : MyPlayerData();

  const std::string bad = SaveData::badPath();
  const std::string asideError = setAside(path, bad);
  const bool aside = asideError.empty();
  const std::string kept = aside ? "kept as " + bad : "it could not be set aside (" + asideError + ")";
  // Once set aside, the next load no longer sees this file; a file left in place would be met at
  // every load, so that case is reported once.
  auto report = [&](const std::string& text) { aside ? qb::log::warn(text) : warnOnce(text); };
  if (backupRecord) {
    // Restored into place so the loads that follow find it; never over a file not set aside.
    std::string restore = "the backup is used; the damaged file stays in place";
    if (aside) {
      std::string writeErr;
      restore = qb::writeFileAtomic(path, *backup, &writeErr, false)
                    ? "the backup was restored"
                    : "the backup is used but could not be restored (" + writeErr + ")";
    }
    report("save file " + path + " is damaged (" + problem + "); " + kept + "; " + restore);
    raiseNotice(SaveNotice::BackupRestored);
    return *backupRecord;
  }
  report("save file " + path + " is damaged (" + problem + "); " + kept + "; no good backup (" + backupProblem +
         "); using the defaults");
  // A file that could not be set aside is met again at every load: the player is told once.
  if (aside || g_notice == SaveNotice::None) raiseNotice(SaveNotice::StartedAfresh);
  return MyPlayerData();
}

}  // namespace

MyPlayerData SaveData::LoadState() { return loadRecord(false, nullptr); }

MyPlayerData SaveData::PeekState(std::string* problem) { return loadRecord(true, problem); }

void SaveData::SaveState(const MyPlayerData& newdata) {
  MyPlayerData copy(newdata);
  const MyPlayerData defaults;
  keepFinite(copy.MusVol, defaults.MusVol, "MusVol");
  keepFinite(copy.AmVol, defaults.AmVol, "AmVol");
  keepFinite(copy.EffVol, defaults.EffVol, "EffVol");
  keepFinite(copy.QualSet, defaults.QualSet, "QualSet");
  if (qb::persistentDataPath().empty()) {
    reportSaveFailure("no persistent data folder is set");
    return;
  }
  SaveWriter::get().submit(savePath(), encode(copy));
}

void SaveData::waitForSaves() {
  if (SaveWriter* writer = SaveWriter::existing()) writer->waitIdle();
}

bool SaveData::KeepBackup() {
  if (qb::persistentDataPath().empty()) return false;
  waitForSaves();
  const auto bytes = qb::readFile(savePath(), nullptr, kFileSize);
  if (!bytes || !decode(*bytes)) return false;  // never let a damaged file replace a good backup
  const std::string backup = backupPath();
  if (qb::readFile(backup, nullptr, kFileSize) == bytes) return true;
  std::string err;
  if (!qb::writeFileAtomic(backup, *bytes, &err, true)) {
    qb::log::error("the save backup could not be written: ", err);
    return false;
  }
  return true;
}

SaveSource SaveData::lastLoadSource() { return g_lastSource; }
bool SaveData::saveFailed() { return g_saveFailed; }
std::string SaveData::saveProblem() {
  if (!g_saveFailed) return "";
  std::lock_guard lock(g_problemMu);
  return g_saveProblem;
}
bool SaveData::takeSaveFailedNotice() { return g_saveFailedNotice.exchange(false); }

SaveNotice SaveData::pendingNotice() {
  if (g_notice != SaveNotice::None) return g_notice;
  return static_cast<SaveNotice>(prefkeys::get(prefkeys::kSaveNotice));
}

std::string SaveData::noticeText(SaveNotice notice) {
  constexpr const char* kHead = "Your save could not be read; ";
  switch (notice) {
    case SaveNotice::None: return "";
    case SaveNotice::BackupRestored: return std::string(kHead) + "it was set aside and the backup restored.";
    case SaveNotice::StartedAfresh: {
      const std::string bad = std::filesystem::path(badPath()).filename().string();
      return std::string(kHead) + "you start afresh; the damaged file is kept as " + bad + ".";
    }
  }
  return "";
}

void SaveData::acknowledgeNotice() {
  g_notice = SaveNotice::None;
  if (prefkeys::get(prefkeys::kSaveNotice) != 0) prefkeys::set(prefkeys::kSaveNotice, 0);
}

namespace prefkeys {

namespace {
qb::Prefs* store() {
  qb::World* w = qb::World::current();
  return w ? w->prefs() : nullptr;
}
}  // namespace

// The values the run's keys can hold. Anything else was not written by the game (a hand-edited
// or damaged file) and would send the dungeon or the game over down a path that does not exist,
// so it is set aside like a damaged file and the key reads 0, its first-launch value.
struct KeyRange {
  const char* key;
  int lo, hi;
  const char* what;
};
constexpr KeyRange kRanges[] = {
    {kStage, 0, 8, "a stage 0 to 8"},
    {kSky, 0, 5, "a sky 1 to 5"},
    {kReward, kRewardNone, kRewardDreams, "a continue state 0 to 2"},
    {kSaveNotice, 0, 2, "a save notice 0 to 2"},
};

int get(const char* key) {
  qb::Prefs* p = store();
  if (!p) return 0;
  const int v = p->getInt(key);
  for (const KeyRange& r : kRanges)
    if (std::strcmp(r.key, key) == 0 && (v < r.lo || v > r.hi)) {
      p->setAsideKey(key, "is " + std::to_string(v) + ", not " + r.what);
      return 0;
    }
  return v;
}

int getOr(const char* key, int fallback) {
  qb::Prefs* p = store();
  return p && p->hasKey(key) ? p->getInt(key) : fallback;
}

bool set(const char* key, int value) {
  qb::Prefs* p = store();
  if (!p) {
    qb::log::error("preference '", key, "' = ", value, " not stored: no preference store is attached");
    return false;
  }
  return p->setInt(key, value);
}

int stageNumber() {
  const int stage = get(kStage);
  return stage == 0 ? 1 : stage;
}

}  // namespace prefkeys

}  // namespace game
