#pragma once
// One game per data folder: two copies writing the same save would replace each other's files
// and remove each other's temporaries. The lock is an flock on the folder itself, held for the
// whole run and released by the system when the process ends, however it ends. A lock file
// inside the folder could be removed under a running game (and a second game would then lock
// a new file of the same name); the folder cannot be removed while it holds the game's files.
#include <string>

namespace qb {

class DataFolderLock {
 public:
  enum class Result {
    Held,    ///< this process holds the folder
    Busy,    ///< another process holds it
    Failed,  ///< the folder cannot be opened or locked (a missing folder)
  };

  DataFolderLock() = default;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock() { release(); }

  /// Tries to take `dir` without waiting; `error` says why when it is not Held.
  Result take(const std::string& dir, std::string* error = nullptr);
  /// Lets the folder go (also done by the destructor and by the system at exit).
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace qb
