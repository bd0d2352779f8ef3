// SPDX-License-Identifier: MIT
#include "fileio/file_times.h"

#include <windows.h>

#include "fileio/io_error.h"

namespace quorvane::fileio {

namespace {

// FILETIME counts 100 ns since 1601-01-01 UTC.
constexpr std::int64_t kUnitsFrom1601To1970 = 116444736000000000;
constexpr std::int64_t kNanosecondsPerUnit = 100;

std::int64_t nanosecondsOf(const FILETIME& time) {
  const std::int64_t units = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  // The epoch is subtracted before scaling, since a present-day count from 1601 times 100 would
  // overflow 64 signed bits. One unit past the epoch gives 100.
  return (units - kUnitsFrom1601To1970) * kNanosecondsPerUnit;
}

}  // namespace

std::int64_t modifiedTimeOf(File& file) {
  FILETIME written{};
  if (!::GetFileTime(reinterpret_cast<HANDLE>(file.native()), nullptr, nullptr, &written)) {
    throwOsError(static_cast<int>(::GetLastError()), file.path());
  }
  return nanosecondsOf(written);
}

bool setModifiedTime(File& file, std::int64_t nanoseconds) noexcept {
  // The division drops what is finer than 100 ns, so 250 is stored as 2 units and reads back as
  // 200. Times before 1970 work too: even the lowest 64-bit input stays positive once the epoch is
  // added.
  const auto units =
      static_cast<std::uint64_t>(nanoseconds / kNanosecondsPerUnit + kUnitsFrom1601To1970);
  FILETIME written{};
  written.dwLowDateTime = static_cast<DWORD>(units & 0xffffffffu);
  written.dwHighDateTime = static_cast<DWORD>(units >> 32);
  // The null pointers leave the creation and access times as they are.
  return ::SetFileTime(reinterpret_cast<HANDLE>(file.native()), nullptr, nullptr, &written) != 0;
}

std::int64_t currentTime() noexcept {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  return nanosecondsOf(now);
}

}  // namespace quorvane::fileio
