/*
 * Loads prefs.json into a map once, at construction, and answers reads from that map. Each change
 * updates the map and then rewrites the whole file through save. One bad entry makes the whole
 * file count as damaged, and the store starts empty.
 */
#include "engine/platform/Prefs.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

namespace qb {

Prefs::Prefs(std::string folder) : path_(folder + "/prefs.json") {
  std::string err;
  auto text = readFile(path_, &err);
  if (!text) {
    // An empty err means there is no file yet, which is normal and not logged.
    if (!err.empty()) log::warn("preferences ", path_, ": ", err, "; starting empty");
    return;
  }
  std::string problem;
  try {
    auto j = nlohmann::json::parse(*text);
    if (!j.is_object()) problem = "not a JSON object";
    else
      for (auto it = j.begin(); it != j.end() && problem.empty(); ++it) {
        // Strict about type: 3.0 and true are refused as well as text.
        if (!it.value().is_number_integer()) problem = "key '" + it.key() + "' is not a whole number";
        else {
          // As a double first: an unsigned value above the int64 range would wrap.
          const double d = it.value().get<double>();
          const auto v = it.value().get<int64_t>();
          // 3000000000 is a whole number but exceeds 2147483647, so it is refused before the cast
          // to int.
          if (d < INT32_MIN || d > INT32_MAX) problem = "key '" + it.key() + "' is out of range";
          else values_[it.key()] = static_cast<int>(v);
        }
      }
  } catch (const nlohmann::json::exception& e) {
    problem = std::string("not valid JSON (") + e.what() + ")";
  }
  if (!problem.empty()) {
    // Keys read before the bad one are already in the map and must go too.
    values_.clear();
    std::string copyErr;
    // Copied now because the next save replaces the original.
    if (!copyFileAtomic(path_, path_ + ".bad", &copyErr))
      log::error("preferences ", path_, ": could not keep the damaged file: ", copyErr);
    log::warn("preferences ", path_, " are damaged (", problem, "); kept as ", path_, ".bad, every key reads 0");
  }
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
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  std::string err;
  if (!writeFileAtomic(path_, j.dump(1) + "\n", &err)) {
    // Logs only the first of a run of failures; a successful write arms the message again.
    if (!writeFailed_) log::error("preferences could not be saved: ", err);
    writeFailed_ = true;
    return false;
  }
  writeFailed_ = false;
  return true;
}

}  // namespace qb
