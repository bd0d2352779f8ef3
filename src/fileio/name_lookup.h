// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace quorvane::fileio {

// The name under which `path` is found: `path` itself when its folder lists that exact name
// (or cannot be listed), else the first entry of its folder whose name matches ignoring ASCII
// case, else `path` unchanged. Old games write SAVE3.GAM where we look for save3.gam.
std::filesystem::path resolveNameIgnoringCase(const std::filesystem::path& path);

}  // namespace quorvane::fileio
