#pragma once
// Reading files that come from outside (the save, preferences, bindings, data files, input
// scripts): only regular files, never more than a cap that fits the kind, and never a wait. A
// FIFO, a device or a folder where a file belongs is refused at once, as is a file larger than
// its kind can be, so no file can hang the game or make it allocate without bound.
#include <cstddef>
#include <string>

namespace qb {

/// Largest file a reader takes unless it names a cap of its own, bytes.
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{16} << 20;

enum class ReadStatus {
  Ok,          ///< the whole file is in `bytes`
  Missing,     ///< nothing at the path
  NotRegular,  ///< a folder, FIFO, device, socket or a loop of links stands at the path
  TooBig,      ///< the file is larger than the cap
  Failed,      ///< it could not be opened or read (permissions, I/O)
};

/// What readRegularFile found.
struct FileRead {
  ReadStatus status = ReadStatus::Missing;
  std::string bytes;    ///< the file's content when Ok
  std::string problem;  ///< why not, in words ("it is a FIFO, not a regular file"); "" when Ok or Missing
  explicit operator bool() const { return status == ReadStatus::Ok; }
};

/// Reads the regular file at `path` (symbolic links followed) if it holds at most `maxBytes`
/// bytes. Never blocks: special files are refused before anything is read from them.
FileRead readRegularFile(const std::string& path, std::size_t maxBytes = kMaxDataFileBytes);

/// A byte count in words ("314 bytes", "4.0 GiB").
std::string byteCount(unsigned long long bytes);

}  // namespace qb
