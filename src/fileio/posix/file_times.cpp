// SPDX-License-Identifier: MIT
#include "fileio/file_times.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "fileio/io_error.h"

namespace quorvane::fileio {

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

}  // namespace

std::int64_t modifiedTimeOf(File& file) {
  struct stat st {};
  if (::fstat(static_cast<int>(file.native()), &st) != 0) throwOsError(errno, file.path());
  // The 64-bit constant widens the product even where time_t is narrower.
  return st.st_mtim.tv_sec * kNanosecondsPerSecond + st.st_mtim.tv_nsec;
}

bool setModifiedTime(File& file, std::int64_t nanoseconds) noexcept {
  struct timespec times[2]{};
  // UTIME_OMIT leaves the access time as it is, so only the second entry takes effect.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(nanoseconds / kNanosecondsPerSecond);
  times[1].tv_nsec = static_cast<long>(nanoseconds % kNanosecondsPerSecond);
  // Division truncates toward zero, so a time before 1970 can leave a negative remainder, which
  // futimens rejects: -1 gives 0 s and -1 ns, carried here to -1 s and 999,999,999 ns.
  if (times[1].tv_nsec < 0) {
    times[1].tv_nsec += kNanosecondsPerSecond;
    --times[1].tv_sec;
  }
  return ::futimens(static_cast<int>(file.native()), times) == 0;
}

std::int64_t currentTime() noexcept {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * kNanosecondsPerSecond + now.tv_nsec;
}

}  // namespace quorvane::fileio
