// SPDX-License-Identifier: MIT
// The portable part of whole files: reading one.
#include "fileio/whole_file.h"

namespace quorvane::fileio {

std::string readWholeFile(const std::filesystem::path& path) {
  File file = File::openExisting(path, Access::Read);
  std::string bytes;
  char piece[65536];
  for (std::uint64_t at = 0;;) {
    const std::size_t n = file.readAt(piece, sizeof piece, at);
    if (n == 0) break;
    bytes.append(piece, n);
    at += n;
  }
  file.closeQuietly();
  return bytes;
}

}  // namespace quorvane::fileio
