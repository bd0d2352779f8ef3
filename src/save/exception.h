#pragma once

#include <stdexcept>
#include <string>

namespace quorvane {

// The base of every failure the tool raises. The window shows `what()` of any failure that
// escapes a handler; `kind()` names the failure in the last-resort report.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* kind() const noexcept { return "Exception"; }
};

}  // namespace quorvane
