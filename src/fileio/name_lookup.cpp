// SPDX-License-Identifier: MIT
// Finds a file under the name its folder lists, ignoring ASCII case; portable, through
// std::filesystem.
#include "fileio/name_lookup.h"

#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace quorvane::fileio {

namespace {

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

fs::path resolveNameIgnoringCase(const fs::path& path) {
  // The folder's own list decides, not a lookup of the name: a disk that ignores case (exFAT,
  // NTFS) finds SAVE1.GAM under save1.gam, and a new file put in its place would then take the
  // name asked for instead of the one the game gave it.
  std::error_code ec;
  const fs::path folder = path.parent_path();
  const std::u8string wanted8 = path.filename().u8string();
  const std::string wanted(wanted8.begin(), wanted8.end());
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return path;
  fs::path best;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path name = it->path().filename();
    const std::u8string text = name.u8string();
    const std::string entry(text.begin(), text.end());
    if (entry == wanted) return path;
    if (equalIgnoringAsciiCase(entry, wanted) && (best.empty() || name < best)) best = name;
  }
  return best.empty() ? path : folder / best;
}

}  // namespace quorvane::fileio
