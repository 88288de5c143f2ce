#pragma once
// The preference store: integers by key, 0 when absent, kept in prefs.json in the data folder.
// Every change is written through at once (atomically), so nothing is ever left unsaved.
#include <cstddef>
#include <map>
#include <string>

namespace qb {

class Prefs {
 public:
  /// Opens the store file in a folder. A damaged file reads as empty: it is kept beside as
  /// "<file>.bad" and a warning is logged.
  explicit Prefs(std::string folder);
  /// The value of a key, 0 when absent.
  int getInt(const std::string& key) const;
  /// Sets a key and writes the store; false (and a logged error) when the write failed, in which
  /// case the value is still held in memory for this run.
  bool setInt(const std::string& key, int value);
  bool hasKey(const std::string& key) const;
  /// Removes a key (it reads 0 again).
  bool deleteKey(const std::string& key);
  /// Removes every key.
  bool deleteAll();
  /// Treats one key's value as damage (its user found it out of range): the file is kept as
  /// "<file>.bad", the key removed (it reads 0 again) and `reason` logged.
  void setAsideKey(const std::string& key, const std::string& reason);
  /// Largest preference file read, bytes (a real one is well under a kilobyte).
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;
  /// The value of a key in the store file of a folder, read without changing any file (0 when
  /// absent, when the file is missing or damaged).
  static int peek(const std::string& folder, const std::string& key);
  /// Full path of the store file.
  const std::string& path() const { return path_; }
  /// The last write failed (the on-screen warning reads it).
  bool writeFailed() const { return writeFailed_; }
  /// Every key and its value, in name order.
  const std::map<std::string, int>& values() const { return values_; }

 private:
  bool save();
  void keepDamagedFile();
  std::string path_;
  std::map<std::string, int> values_;
  bool writeFailed_ = false;
};

}  // namespace qb
