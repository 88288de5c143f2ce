/*
 * Replaces files in one step by writing a temporary file beside the target and renaming it, so a
 * reader finds the old contents or the new, not a mix. Durable writes are flushed before
 * returning; the others leave their path in a pending set that flushPendingFiles() works through
 * later. g_pendingMu guards that set and the flush hooks.
 */
#include "engine/platform/AtomicFile.h"

#include "engine/platform/WebPage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace qb {
namespace fs = std::filesystem;
namespace {

void setError(std::string* error, const std::string& what) {
  if (error) *error = what;
}

std::string sysError(const std::string& what, const std::string& path) {
  // Reads errno, so call it right after the failing call, before another one overwrites it.
  return what + " " + path + ": " + std::strerror(errno);
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take only part: of 10 bytes with 4 written, the next round starts at byte 4 with
    // 6 left.
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::mutex g_pendingMu;
std::set<std::string>& pendingFiles() {
  static std::set<std::string> s;
  return s;
}

bool syncPath(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;  // replaced or removed since: nothing left to flush
  int r;
  do r = ::fsync(fd);
  while (r < 0 && errno == EINTR);
  ::close(fd);
  return r == 0;
}

std::vector<std::function<void()>>& flushHooks() {
  static std::vector<std::function<void()>> h;
  return h;
}

}  // namespace

// Where a write to `path` lands: a symbolic link is written through to the file it names (the
// player may keep the save elsewhere and link it in), so the link stays and its target is
// replaced. A dangling link's target is created; a loop of links ends at the last one.
std::string writeTarget(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) return p;
    // A relative link counts from the folder it lies in: /a/save naming ../b/s becomes /a/../b/s.
    p = to.is_absolute() ? to.string() : (fs::path(p).parent_path() / to).string();
  }
  return p;
}

void addFlushHook(std::function<void()> fn) {
  std::lock_guard lock(g_pendingMu);
  // Hooks are not removed, so what fn captures must live as long as flushes can happen.
  flushHooks().push_back(std::move(fn));
}

int removeStaleTempFiles(const std::string& dir) {
  int removed = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Matches the names writeFileAtomic() makes, such as .save.tmp-Ab12Cd. Age is not checked, so
    // run this while no write in the folder is under way.
    if (name.size() > 1 && name[0] == '.' && name.find(".tmp-") != std::string::npos && it->is_regular_file(ec)) {
      std::error_code rm;
      if (fs::remove(it->path(), rm)) ++removed;
    }
  }
  return removed;
}

bool flushPendingFiles() {
  // The hooks run from a copy without the lock, since one that calls writeFileAtomic() or
  // addFlushHook() takes g_pendingMu itself. They run before the set is taken, so files they write
  // join this flush.
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard lock(g_pendingMu);
    hooks = flushHooks();
  }
  for (auto& h : hooks) h();
  std::set<std::string> files;
  {
    std::lock_guard lock(g_pendingMu);
    files.swap(pendingFiles());
  }
  bool ok = true;
  std::set<std::string> dirs;
  for (const auto& f : files) {
    // The call stands left of && so that a failure does not stop the remaining files from being
    // flushed.
    ok = syncPath(f) && ok;
    const fs::path p(f);
    dirs.insert(p.has_parent_path() ? p.parent_path().string() : ".");
  }
  for (const auto& d : dirs) ok = syncFolder(d) && ok;
  if (!files.empty()) syncPageStorage();
  return ok;
}

bool syncFolder(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int r;
  do r = ::fsync(fd);
  while (r < 0 && errno == EINTR);
  ::close(fd);
  return r == 0;
}

bool writeFileAtomic(const std::string& linkPath, std::string_view bytes, std::string* error, bool durable) {
  const std::string path = writeTarget(linkPath);
  const fs::path target(path);
  // The temporary file shares the target's folder because rename() cannot cross file systems.
  const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  // Built by appending: GCC 12 takes `"." + std::string` for an overlapping copy in release
  // builds (a false -Wrestrict, GCC bug 105651).
  std::string name = ".";
  name += target.filename().string();
  name += ".tmp-XXXXXX";
  std::string tmpl = (fs::path(dir) / name).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    setError(error, sysError("cannot create a temporary file beside", path));
    return false;
  }
  bool ok = writeAll(fd, bytes.data(), bytes.size());
  std::string why = ok ? "" : sysError("cannot write", tmpl);
  // Flushed before the rename; otherwise a power cut could leave the final name on incomplete
  // data.
  if (ok && durable) {
    int r;
    do r = ::fsync(fd);
    while (r < 0 && errno == EINTR);
    if (r != 0) {
      ok = false;
      why = sysError("cannot flush", tmpl);
    }
  }
  // Closes even after a failure, and the ok test keeps the first error message.
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = sysError("cannot close", tmpl);
  }
  if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
    ok = false;
    why = sysError("cannot replace", path);
  }
  if (!ok) {
    ::unlink(tmpl.c_str());
    setError(error, why);
    return false;
  }
  if (durable) {
    syncFolder(dir);
  } else {
    std::lock_guard lock(g_pendingMu);
    // Holds the path with links resolved, and repeated writes before a flush count once.
    pendingFiles().insert(path);
  }
  // In a browser the folder is in memory: every replaced file goes on to the browser's storage.
  if (kInBrowser) syncPageStorage();
  return true;
}

std::optional<std::string> readFile(const std::string& path, std::string* error, std::size_t maxBytes) {
  FileRead r = readRegularFile(path, maxBytes);
  if (r) return std::move(r.bytes);
  // An empty message marks a missing file, which copyFileAtomic() relies on to word its own.
  setError(error, r.status == ReadStatus::Missing ? "" : path + ": " + r.problem);
  return std::nullopt;
}

bool copyFileAtomic(const std::string& from, const std::string& to, std::string* error) {
  auto data = readFile(from, error);
  if (!data) {
    if (error && error->empty()) *error = "no file " + from;
    return false;
  }
  return writeFileAtomic(to, *data, error);
}

bool makeFolders(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // create_directories() returns false for a folder that already exists, so the answer comes from
  // looking.
  return fs::is_directory(dir, ec);
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace qb
