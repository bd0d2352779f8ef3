// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace quorvane::text {

// The text a failure is shown with, in the window's failure box, on the page and on the
// command line after the file it names: its message with a period appended ("File not
// found.").
inline std::string failureText(std::string_view message) {
  return std::string(message) + ".";
}

}  // namespace quorvane::text
