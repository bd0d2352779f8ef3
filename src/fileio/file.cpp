// SPDX-License-Identifier: MIT
// The portable part of the file: what needs no system call of its own.
#include "fileio/file.h"

#include <string>
#include <system_error>
#include <utility>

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

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)),
      path_(std::move(other.path_)),
      identity_(std::exchange(other.identity_, std::nullopt)),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    closeQuietly();
    handle_ = std::exchange(other.handle_, kClosed);
    path_ = std::move(other.path_);
    identity_ = std::exchange(other.identity_, std::nullopt);
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
  }
  return *this;
}

File::~File() {
  closeQuietly();
}

fs::path folderOf(const fs::path& path) {
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

fs::path pathFromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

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
