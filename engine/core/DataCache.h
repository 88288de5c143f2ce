#pragma once
// Parsed data files kept by path, so each file is read and checked once per run.
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qb {

template <class T>
class DataCache {
 public:
  /// The cached value for a path, or what `load(path)` returns (kept). `load` may throw; then
  /// nothing is kept.
  template <class Load>
  std::shared_ptr<const T> get(const std::string& path, Load&& load) {
    {
      std::lock_guard lock(mu_);
      auto it = items_.find(path);
      if (it != items_.end()) return it->second;
    }
    std::shared_ptr<const T> value = load(path);
    std::lock_guard lock(mu_);
    return items_.emplace(path, std::move(value)).first->second;
  }
  /// Forgets everything.
  void clear() {
    std::lock_guard lock(mu_);
    items_.clear();
  }

 private:
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<const T>> items_;
};

}  // namespace qb
