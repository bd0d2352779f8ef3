// SPDX-License-Identifier: MIT
#pragma once

// A file's modification time, read and set through the open file, in nanoseconds since
// 1970-01-01 UTC on every platform, so that a time one system wrote means the same to another.
// Internal to fileio/.

#include <cstdint>

#include "fileio/file.h"

namespace quorvane::fileio {

// The time every write of the file sets, as the file system keeps it.
std::int64_t modifiedTimeOf(File& file);

// Sets that time, leaving the access time as it is; false where the system refuses it (a user
// who may write the file but does not own it may set only the current time).
bool setModifiedTime(File& file, std::int64_t nanoseconds) noexcept;

// The clock the system stamps writes with.
std::int64_t currentTime() noexcept;

}  // namespace quorvane::fileio
