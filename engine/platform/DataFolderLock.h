#pragma once
// One game per data folder: two copies writing the same save would replace each other's files
// and remove each other's temporaries. The lock is an flock on a file in the folder, held for
// the whole run and released by the system when the process ends, however it ends.
#include <string>

namespace qb {

class DataFolderLock {
 public:
  enum class Result {
    Held,    ///< this process holds the folder
    Busy,    ///< another process holds it
    Failed,  ///< the lock file cannot be opened (a missing or read-only folder)
  };
  /// The lock file's name inside the data folder.
  static constexpr const char* kFileName = "quillbarrow.lock";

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
