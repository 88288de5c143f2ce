#pragma once
// What every data-reader fuzz target shares. The oracle: a reader either accepts its input or
// refuses it with a DataError that names the file; any other exception would escape the app's
// error handling and end the game, so it stops the fuzzer like a crash does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/DataError.h"

namespace qb::fuzz {

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// The input as JSON, or nothing when it does not parse (the readers never see such text:
/// their loaders refuse it first).
inline std::optional<nlohmann::json> json(const std::uint8_t* data, std::size_t size) {
  try {
    return nlohmann::json::parse(bytes(data, size));
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

/// Runs a reader: a DataError must name `source`; anything else thrown is a finding.
template <class F>
void expectAcceptedOrRefused(const std::string& source, F&& read) {
  try {
    read();
  } catch (const DataError& e) {
    if (std::string_view(e.what()).find(source) == std::string_view::npos) {
      std::fprintf(stderr, "a refusal that does not name %s: %s\n", source.c_str(), e.what());
      std::abort();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "an exception other than DataError escaped: %s\n", e.what());
    std::abort();
  }
}

}  // namespace qb::fuzz
