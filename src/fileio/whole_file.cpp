// SPDX-License-Identifier: MIT
// The portable part of whole files: reading one.
#include "fileio/whole_file.h"

#include <limits>

namespace quorvane::fileio {

// The limit passed on is the largest 64-bit value, which no size exceeds, so the optional always
// holds a string and can be dereferenced.
std::string readWholeFile(const std::filesystem::path& path) {
  return *readWholeFile(path, std::numeric_limits<std::uint64_t>::max());
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path,
                                         std::uint64_t mostBytes) {
  File file = File::openExisting(path, Access::Read);
  if (file.size() > mostBytes) return std::nullopt;
  std::string bytes;
  char piece[65536];
  for (std::uint64_t at = 0;;) {
    const std::size_t n = file.readAt(piece, sizeof piece, at);
    if (n == 0) break;
    // Comparing with the room left avoids a sum that could overflow: at a limit of 100000 with
    // 65536 held, 34464 more bytes pass and 34465 do not.
    if (n > mostBytes - bytes.size()) return std::nullopt;
    bytes.append(piece, n);
    at += n;
  }
  file.close();
  return bytes;
}

}  // namespace quorvane::fileio
