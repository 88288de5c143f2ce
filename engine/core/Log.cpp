/*
 * Sends each log line to the file, standard error and an in-memory capture, as switched on, and
 * remembers the last one. All settings and counters sit in one shared State, and its mutex keeps
 * lines from different threads whole. File size is tracked as lines are written, so rotation needs
 * no disk query per line.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace qb::log {
namespace {
struct State {
  std::mutex mu;
  std::FILE* file = nullptr;
  std::string path;
  long fileBytes = 0;
  bool fileDebug = false;
  bool console = false;
  LogLevel min = LogLevel::Debug;
  int problems = 0;
  std::string last;
  bool capture = false;
  std::string captured;
};
// Built on first use, so logging works even from another file's static initialisers.
State& state() {
  static State s;
  return s;
}
const char* tagOf(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

// Opens the file for appending; a full one is set aside first (caller holds the lock).
void openLocked(State& s) {
  s.file = s.path.empty() ? nullptr : std::fopen(s.path.c_str(), "a");
  s.fileBytes = 0;
  if (!s.file) return;
  // An append stream need not report the end as its position before the first write, so seek there
  // to measure existing content.
  std::fseek(s.file, 0, SEEK_END);
  s.fileBytes = std::ftell(s.file);
  if (s.fileBytes >= kMaxFileBytes) {
    // Closed before the rename, then reopened under the same path as a fresh file with its count
    // back at zero.
    std::fclose(s.file);
    std::rename(s.path.c_str(), (s.path + ".1").c_str());
    s.file = std::fopen(s.path.c_str(), "a");
    s.fileBytes = 0;
  }
}

void openFile(const std::string& path) {
  State& s = state();
  std::lock_guard lock(s.mu);
  if (s.file) std::fclose(s.file);
  s.path = path;
  openLocked(s);
}

void setFileDebug(bool on) {
  std::lock_guard lock(state().mu);
  state().fileDebug = on;
}

void closeFile() {
  State& s = state();
  std::lock_guard lock(s.mu);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.path.clear();
}

void setConsole(bool on) { state().console = on; }
void setMinLevel(LogLevel level) { state().min = level; }

void write(LogLevel level, std::string_view text) {
  State& s = state();
  std::lock_guard lock(s.mu);
  // A dropped line leaves no trace: it is not counted as a problem, captured or remembered as the
  // last line.
  if (level < s.min) return;
  if (level >= LogLevel::Warning) ++s.problems;
  std::string line = std::string("[") + tagOf(level) + "] " + std::string(text);
  if (s.file && (level > LogLevel::Debug || s.fileDebug)) {
    std::fputs(line.c_str(), s.file);
    std::fputc('\n', s.file);
    // Flushed at once so warnings and errors reach the file even if the program dies soon after.
    if (level >= LogLevel::Warning) std::fflush(s.file);
    s.fileBytes += static_cast<long>(line.size()) + 1;
    if (s.fileBytes >= kMaxFileBytes) {
      // openLocked measures the file again, finds it full and sets it aside.
      std::fclose(s.file);
      openLocked(s);
    }
  }
  if (s.console) std::fprintf(stderr, "%s\n", line.c_str());
  if (s.capture) {
    s.captured += line;
    s.captured += '\n';
  }
  // Moved last, since the outputs above still read the line.
  s.last = std::move(line);
}

int problemCount() { return state().problems; }
std::string lastLine() {
  std::lock_guard lock(state().mu);
  return state().last;
}
void setCapture(bool on) {
  std::lock_guard lock(state().mu);
  state().capture = on;
}
std::string takeCaptured() {
  std::lock_guard lock(state().mu);
  std::string out;
  // The swap hands over the text and leaves the buffer empty for the next call.
  out.swap(state().captured);
  return out;
}

}  // namespace qb::log
