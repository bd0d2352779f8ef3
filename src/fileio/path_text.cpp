// SPDX-License-Identifier: MIT
#include "fileio/path_text.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

fs::path pathFromUtf8(const std::string& text) {
  // Going through char8_t makes the path decode the bytes as UTF-8; a plain std::string would be
  // read in the platform's narrow encoding.
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace quorvane::fileio
