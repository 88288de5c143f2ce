#pragma once
// Reads a sound table (the line format described in assets/sounds/FORMAT.md).
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/synth/Sound.h"

namespace qb::synth {

/// A table that cannot be used. what() reads "file:line:col: error: ..." like a compiler's
/// message, so editors can jump to it.
class SynthError : public std::runtime_error {
 public:
  SynthError(const std::string& file, int line, int col, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int col() const { return col_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  int col_;
  std::string message_;
};

/// Parses the text of a table; `fileName` is used in messages only.
SoundDef parseSound(std::string_view text, const std::string& fileName);

/// Reads and parses a table file.
SoundDef loadSound(const std::string& path);

/// MIDI note number of a name such as "A4", "C#3" or "Eb5"; returns false if it is not one.
bool parseNoteName(std::string_view s, float& midi);

/// Loudness target used when a table sets no `level`, dBFS.
float defaultLevel(Kind kind);

}  // namespace qb::synth
