#pragma once
// Levelled log: to a file in the data folder (debug lines only when asked for) and to the
// console when asked. The file is rotated at kMaxFileBytes, one older file kept beside it.
#include <sstream>
#include <string>
#include <string_view>

namespace qb {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

namespace log {

/// Size at which the log file is set aside as "<file>.1" (replacing the older one), bytes.
inline constexpr long kMaxFileBytes = 1024 * 1024;
/// Opens (appends to) the log file, rotating it first when it is full; an empty path keeps the
/// log in memory only.
void openFile(const std::string& path);
/// Whether debug lines go to the file too (the --log option); off by default.
void setFileDebug(bool on);
/// Closes the log file.
void closeFile();
/// Echo log lines to standard error (the --log option).
void setConsole(bool on);
/// Lines below this level are dropped.
void setMinLevel(LogLevel level);
/// Writes one line at a level.
void write(LogLevel level, std::string_view text);
/// Number of lines written at Warning or above since start (tests read it).
int problemCount();
/// Number of lines written at Error since start (the autoplay summary reports it).
int errorCount();
/// The last line written at any level (tests read it).
std::string lastLine();
/// Starts keeping every line in memory for tests; returns what was kept since the last call.
std::string takeCaptured();
/// Whether lines are kept in memory (see takeCaptured).
void setCapture(bool on);

template <class... A>
std::string cat(const A&... a) {
  std::ostringstream s;
  (s << ... << a);
  return s.str();
}
template <class... A>
void debug(const A&... a) {
  write(LogLevel::Debug, cat(a...));
}
template <class... A>
void info(const A&... a) {
  write(LogLevel::Info, cat(a...));
}
template <class... A>
void warn(const A&... a) {
  write(LogLevel::Warning, cat(a...));
}
template <class... A>
void error(const A&... a) {
  write(LogLevel::Error, cat(a...));
}

}  // namespace log
}  // namespace qb
