#pragma once
// Readable names for parameterised test cases: the case as its PrintTo writes it, a minus sign
// written "m" and every other run of characters a test name cannot hold turned into one
// underscore ("stick (-0.35, 0)" becomes "stick_m0_35_0").
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace qb::test {

struct ReadableName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    const std::string text = ::testing::PrintToString(info.param);
    std::string out;
    for (const char ch : text) {
      if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
      else if (ch == '-') out += 'm';
      else if (!out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? std::to_string(info.index) : out;
  }
};

}  // namespace qb::test
