#pragma once
// A data file that cannot be used: the message names the file, the object and the field.
#include <stdexcept>
#include <string>

namespace qb {

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qb
