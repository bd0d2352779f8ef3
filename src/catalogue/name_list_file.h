// SPDX-License-Identifier: MIT
#pragma once

// Name list files read from disk: the one part of the name lists that uses the file layer.

#include <cstddef>
#include <filesystem>
#include <string>

#include "fileio/io_error.h"

namespace quorvane::catalogue {

// The largest name list read. The lists name at most 205 techs and 83 fields, each a menu item
// of a few dozen bytes (the lists that come with the tool hold 1.9 and 0.8 KiB); even 205 names
// of 255 bytes are 52 KiB. A file past 1 MiB is no name list, and reading one whole costs no
// time a user notices.
inline constexpr std::size_t kMostNameListBytes = std::size_t{1} << 20;

// A name list file larger than kMostNameListBytes. Code 223, the system's "file too large".
class ENameListTooLarge : public fileio::EInOutError {
 public:
  explicit ENameListTooLarge(std::filesystem::path path)
      : EInOutError(223, std::move(path), "Name list too large (over 1 MiB)") {}
};

// The bytes of the name list file at `path` (or the entry of its folder whose name matches it
// ignoring case), read whole. Only a regular file is read; a failed step raises EInOutError
// with its code, a file larger than kMostNameListBytes ENameListTooLarge.
std::string readNameListFile(const std::filesystem::path& path);

}  // namespace quorvane::catalogue
