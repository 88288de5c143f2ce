/*
 * Checks numbers from JSON against a range and words the error. Each step builds on the one
 * before: wholeIn calls numberIn, which calls rangeProblem, so the bounds are inclusive
 * everywhere.
 */
#include "engine/core/DataRange.h"

#include <cmath>
#include <sstream>

#include "engine/core/DataError.h"
#include "engine/core/FieldTraits.h"

namespace qb::limits {
namespace {
std::string text(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

std::string rangeProblem(double v, double lo, double hi) {
  // NaN fails every comparison, so without this test it would be reported as lying outside the
  // range.
  if (std::isnan(v)) return "is not a number";
  if (v >= lo && v <= hi) return "";
  return text(v) + " lies outside " + text(lo) + " to " + text(hi);
}

double numberIn(const nlohmann::json& j, double lo, double hi, const std::string& where, const char* what) {
  if (!j.is_number()) throw DataError(where + ": \"" + what + "\" must be a number, got " + jsonKind(j));
  const double v = j.get<double>();
  const std::string p = rangeProblem(v, lo, hi);
  if (!p.empty()) throw DataError(where + ": \"" + what + "\" " + p);
  return v;
}

long long wholeIn(const nlohmann::json& j, long long lo, long long hi, const std::string& where, const char* what) {
  const double v = numberIn(j, static_cast<double>(lo), static_cast<double>(hi), where, what);
  // A value written as 3.0 passes and becomes 3, while 3.5 is refused.
  if (!j.is_number_integer() && v != std::floor(v))
    throw DataError(where + ": \"" + what + "\" must be a whole number, got " + jsonKind(j));
  return static_cast<long long>(v);
}

}  // namespace qb::limits
