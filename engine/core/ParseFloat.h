#pragma once
// Reading a float from text the same way on every toolchain.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace qb {

/// Reads the whole of `s` as a finite decimal float (no sign '+', no hex, no inf or nan);
/// false, leaving `out` unspecified, when it is not one.
inline bool parseFloat(std::string_view s, float& out) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  // This C++ library (the browser toolchain's) reads no floats with from_chars: strtof in the
  // C locale reads the same text.
  const auto plain = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; };
  if (s.empty() || s.size() > 64 || !plain(s.front()) || s.find_first_of("xXpP") != s.npos) return false;
  char buf[65];
  s.copy(buf, s.size());
  buf[s.size()] = '\0';
  char* end = nullptr;
  out = std::strtof(buf, &end);
  return end == buf + s.size() && std::isfinite(out);
#else
  const char* e = s.data() + s.size();
  const auto r = std::from_chars(s.data(), e, out);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
#endif
}

}  // namespace qb
