#pragma once
// The preference store: integers by key, 0 when absent, kept in prefs.json in the data folder.
// Every change is written through at once (atomically), so nothing is ever left unsaved.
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
  /// Full path of the store file.
  const std::string& path() const { return path_; }
  /// The last write failed (the on-screen warning reads it).
  bool writeFailed() const { return writeFailed_; }

 private:
  bool save();
  std::string path_;
  std::map<std::string, int> values_;
  bool writeFailed_ = false;
};

}  // namespace qb
