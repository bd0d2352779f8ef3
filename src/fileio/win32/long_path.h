// SPDX-License-Identifier: MIT
#pragma once

// Paths longer than the classic Win32 limit (MAX_PATH, 260 characters). Internal to fileio/.

#include <filesystem>
#include <string>

namespace quorvane::fileio::win32 {

// The name a Win32 call is given for `path`: the path itself where it is short, else its
// absolute form behind "\\?\" ("\\?\UNC\" for a share), which the system takes at any length.
// Messages keep the user's own form of the path.
std::wstring win32Name(const std::filesystem::path& path);

}  // namespace quorvane::fileio::win32
