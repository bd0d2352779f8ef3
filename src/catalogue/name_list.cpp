// SPDX-License-Identifier: MIT
#include "catalogue/name_list.h"

#include <algorithm>

namespace quorvane::catalogue {

// Splits the raw bytes of a name list into lines and looks names up by 1-based id; the view
// nameOfId returns points into the caller's vector, so it must not outlive it.
std::vector<std::string> parseNameList(std::string_view bytes) {
  constexpr char kEndOfText = 26;
  bytes = bytes.substr(0, bytes.find(kEndOfText));
  std::vector<std::string> lines;
  std::size_t at = 0;
  do {
    const std::size_t end = std::min(bytes.find('\r', at), bytes.size());
    lines.emplace_back(bytes.substr(at, end - at));
    // For "A\r\nB", `end` is 1 and `at` goes to 2, then to 3 past the line feed; after the last
    // line `at` exceeds the size, which ends the loop.
    at = end + 1;
    if (at < bytes.size() && bytes[at] == '\n') ++at;
  } while (at < bytes.size());
  return lines;
}

std::string_view nameOfId(const std::vector<std::string>& lines, int id) {
  if (id < 1 || static_cast<std::size_t>(id) > lines.size()) return {};
  return lines[static_cast<std::size_t>(id) - 1];
}

}  // namespace quorvane::catalogue
