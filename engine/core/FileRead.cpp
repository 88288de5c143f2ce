#include "engine/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qb {
namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

FileRead fail(ReadStatus status, std::string problem) {
  FileRead r;
  r.status = status;
  r.problem = std::move(problem);
  return r;
}

FileRead notRegular(mode_t mode) {
  return fail(ReadStatus::NotRegular, std::string("it is ") + kindOf(mode) + ", not a regular file");
}

// `size` 0: grown past the cap while being read, its length unknown.
FileRead tooBig(unsigned long long size, std::size_t maxBytes) {
  const std::string cap = "the " + byteCount(maxBytes) + " such a file can be";
  return fail(ReadStatus::TooBig,
              size ? "it is " + byteCount(size) + " long, more than " + cap : "it is longer than " + cap);
}

}  // namespace

std::string byteCount(unsigned long long bytes) {
  char buf[48];
  if (bytes < 10 * 1024ull) std::snprintf(buf, sizeof buf, "%llu bytes", bytes);
  else if (bytes < 1024ull * 1024) std::snprintf(buf, sizeof buf, "%.1f KiB", static_cast<double>(bytes) / 1024.0);
  else if (bytes < 1024ull * 1024 * 1024)
    std::snprintf(buf, sizeof buf, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  else std::snprintf(buf, sizeof buf, "%.1f GiB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
  return buf;
}

FileRead readRegularFile(const std::string& path, std::size_t maxBytes) {
  // Looked at before opening, so no device is ever opened; looked at again on the open file, in
  // case something else took the path in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return fail(ReadStatus::Missing, "");
    // Never readable, so damage like a folder in the file's place, not a passing failure.
    if (errno == ELOOP) return fail(ReadStatus::NotRegular, "it is a loop of symbolic links, not a regular file");
    return fail(ReadStatus::Failed, std::string("cannot look at it: ") + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
  if (static_cast<unsigned long long>(st.st_size) > maxBytes)
    return tooBig(static_cast<unsigned long long>(st.st_size), maxBytes);

  // Non-blocking: a FIFO put in place since the look above opens at once rather than waiting
  // for a writer, and is then refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return fail(ReadStatus::Missing, "");
    return fail(ReadStatus::Failed, std::string("cannot open it: ") + std::strerror(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) return fail(ReadStatus::Failed, std::string("cannot look at it: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);

  FileRead r;
  r.status = ReadStatus::Ok;
  const auto expected = static_cast<std::size_t>(st.st_size);
  r.bytes.reserve(expected < maxBytes ? expected : maxBytes);
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ReadStatus::Failed, std::string("cannot read it: ") + std::strerror(errno));
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same cap.
    if (r.bytes.size() + static_cast<std::size_t>(n) > maxBytes) return tooBig(0, maxBytes);
    r.bytes.append(buf, static_cast<std::size_t>(n));
  }
  return r;
}

}  // namespace qb
