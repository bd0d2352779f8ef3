// SPDX-License-Identifier: MIT
// The portable part of the file: what needs no system call of its own.
#include "fileio/file.h"

#include <utility>

namespace fs = std::filesystem;

namespace quorvane::fileio {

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

}  // namespace quorvane::fileio
