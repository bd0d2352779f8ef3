// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace quorvane {

// The base of every failure the tool raises, below every layer so that each may raise one
// without including another. The window shows `what()` of any failure that
// escapes a handler; its class name names it in the last-resort report.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorvane
