/*
 * Keeps a map of whole numbers in memory and mirrors it to prefs.json. The constructor loads the
 * file entirely or not at all; after that, lookups use the map, and each change updates the map
 * and rewrites the whole file through save(). peek() stands apart: it reads a folder's file
 * without a Prefs object.
 */
#include "engine/platform/Prefs.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/FileRead.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

namespace qb {

Prefs::Prefs(std::string folder) : path_(folder + "/prefs.json") {
  FileRead read = readRegularFile(path_, kMaxFileBytes);
  if (read.status == ReadStatus::Missing) return;
  std::string problem;
  if (read.status == ReadStatus::Failed) {
    // Not damage: the file stays where it is and may be readable at the next start.
    log::warn("preferences ", path_, ": ", read.problem, "; starting empty");
    return;
  }
  if (read.status != ReadStatus::Ok) problem = read.problem;
  else try {
      auto j = parseJson(read.bytes);
      if (!j.is_object()) problem = "not a JSON object";
      else
        for (auto it = j.begin(); it != j.end() && problem.empty(); ++it) {
          if (!it.value().is_number_integer()) problem = "key '" + shortText(it.key()) + "' is not a whole number";
          else {
            // As a double first: an unsigned value above the int64 range would wrap.
            const double d = it.value().get<double>();
            const auto v = it.value().get<int64_t>();
            // Both int limits are exact as doubles. Tested on `v` instead, 18446744073709551615
            // would have become -1 and passed.
            if (d < INT32_MIN || d > INT32_MAX) problem = "key '" + shortText(it.key()) + "' is out of range";
            else values_[it.key()] = static_cast<int>(v);
          }
        }
    } catch (const nlohmann::json::exception& e) {
      problem = std::string("not valid JSON (") + e.what() + ")";
    }
  if (!problem.empty()) {
    // One bad entry voids the whole file: with {"a":1,"b":2.5}, a is already stored when b fails,
    // so it has to be dropped here.
    values_.clear();
    keepDamagedFile();
    log::warn("preferences ", path_, " are damaged (", problem, "); kept as ", path_, ".bad, every key reads 0");
  }
}

void Prefs::keepDamagedFile() {
  // A regular file is copied (the next save replaces it); anything else (a FIFO, a device, a
  // folder) cannot be copied and is moved aside whole.
  const std::string bad = path_ + ".bad";
  std::string err;
  const FileRead read = readRegularFile(path_, kMaxFileBytes);
  if (read.status == ReadStatus::Ok) {
    if (!writeFileAtomic(bad, read.bytes, &err))
      log::error("preferences ", path_, ": could not keep the damaged file: ", err);
  } else if (std::rename(path_.c_str(), bad.c_str()) != 0) {
    log::error("preferences ", path_, ": could not set the damaged file aside: ", std::strerror(errno));
  }
}

void Prefs::setAsideKey(const std::string& key, const std::string& reason) {
  // The copy comes first because deleteKey rewrites the file, and the .bad file is meant to show
  // the refused value. The other keys keep their values.
  keepDamagedFile();
  log::warn("preferences ", path_, ": '", shortText(key), "' ", reason, "; kept as ", path_, ".bad, the key reads 0");
  deleteKey(key);
}

int Prefs::peek(const std::string& folder, const std::string& key) {
  const FileRead read = readRegularFile(folder + "/prefs.json", kMaxFileBytes);
  if (!read) return 0;
  const auto j = parseJsonOrDiscarded(read.bytes);
  // `j` is const, and [] on a const object is undefined for an absent key, so contains() has to
  // come before it. Unlike in the constructor, a bad entry under another key does not matter here.
  if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return 0;
  const double d = j[key].get<double>();
  return d < INT32_MIN || d > INT32_MAX ? 0 : static_cast<int>(j[key].get<int64_t>());
}

int Prefs::getInt(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool Prefs::hasKey(const std::string& key) const { return values_.count(key) != 0; }

bool Prefs::setInt(const std::string& key, int value) {
  values_[key] = value;
  return save();
}

bool Prefs::deleteKey(const std::string& key) {
  values_.erase(key);
  return save();
}

bool Prefs::deleteAll() {
  values_.clear();
  return save();
}

bool Prefs::save() {
  // Starting from an explicit object makes an empty map write {}. A default json value would write
  // null, which the constructor refuses as not an object.
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  std::string err;
  if (!writeFileAtomic(path_, j.dump(1) + "\n", &err)) {
    // Only the first failure in a row is logged; a save that works clears the flag, so a later
    // failure is logged again.
    if (!writeFailed_) log::error("preferences could not be saved: ", err);
    writeFailed_ = true;
    return false;
  }
  writeFailed_ = false;
  return true;
}

}  // namespace qb
