#include "engine/platform/DataFolderLock.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

namespace qb {

#ifdef __EMSCRIPTEN__
// A browser page has its storage to itself: there is nothing to share the folder with.
DataFolderLock::Result DataFolderLock::take(const std::string&, std::string*) {
  fd_ = 0;
  return Result::Held;
}
void DataFolderLock::release() { fd_ = -1; }
#else
DataFolderLock::Result DataFolderLock::take(const std::string& dir, std::string* error) {
  release();
  const std::string& path = dir;
  // Close-on-exec so a program the game starts never keeps the folder; flock rather than fcntl
  // locks because closing any other descriptor of the folder (every folder flush opens one)
  // never drops an flock.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open the data folder " + path + ": " + std::strerror(errno);
    return Result::Failed;
  }
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r < 0 && errno == EINTR);
  if (r != 0) {
    const bool busy = errno == EWOULDBLOCK;
    if (error)
      *error = busy ? "another copy of the game is using the data folder " + dir
                    : "cannot lock " + path + ": " + std::strerror(errno);
    ::close(fd);
    return busy ? Result::Busy : Result::Failed;
  }
  fd_ = fd;
  return Result::Held;
}

void DataFolderLock::release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the flock
  fd_ = -1;
}
#endif

}  // namespace qb
