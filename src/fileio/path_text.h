// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace quorvane::fileio {

// Paths as the tool's text holds them, in UTF-8, whatever the platform's own form (UTF-16 on
// Windows).
std::filesystem::path pathFromUtf8(const std::string& text);
std::string utf8Of(const std::filesystem::path& path);

}  // namespace quorvane::fileio
