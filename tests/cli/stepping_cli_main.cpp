// SPDX-License-Identifier: MIT
// quorvane-cli that stops just before its N-th file step, N from the environment variable
// QUORVANE_STOP_AT_STEP, or right after that step's call succeeded with QUORVANE_STOP_AFTER_STEP
// (where a signal finds what the call made before the code that called it has seen it), so
// that a test can end a patch at a moment it chooses instead of one it hopes for. On POSIX it stops
// itself (SIGSTOP) for the test to kill or signal; on Windows it ends itself there as
// TerminateProcess ends a program, with exit code kKilled. With QUORVANE_HALF_WRITES set, every
// write moves half of what is left, so that a stop can fall in the middle of a write. Without the
// variables it is quorvane-cli.

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <cstdlib>

#include "cli/command_line.h"
#include "fileio/fault.h"

namespace {

constexpr unsigned kKilled = 137;

void stopHere() {
#ifdef _WIN32
  ::TerminateProcess(::GetCurrentProcess(), kKilled);
#else
  (void)kKilled;
  ::raise(SIGSTOP);
#endif
}

long stepFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atol(value) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  static const long stopAt = stepFromEnvironment("QUORVANE_STOP_AT_STEP");
  static const long stopAfter = stepFromEnvironment("QUORVANE_STOP_AFTER_STEP");
  if (stopAt > 0 || stopAfter > 0) {
    static long calls = 0;
    static const bool halfWrites = std::getenv("QUORVANE_HALF_WRITES") != nullptr;
    // After step N: once its call succeeded, or where it makes no call of its own that reports
    // success (a step the seam only consults), as the next step begins.
    static bool stoppedAfter = false;
    static const auto stopAfterStep = [] {
      if (stopAfter > 0 && calls == stopAfter && !stoppedAfter) {
        stoppedAfter = true;
        stopHere();
      }
    };
    quorvane::fileio::fault::setHook([](quorvane::fileio::FileStep step) {
      stopAfterStep();
      if (++calls == stopAt) stopHere();
      return halfWrites && step == quorvane::fileio::FileStep::Write
                 ? quorvane::fileio::fault::kHalfTransfer
                 : 0;
    });
    quorvane::fileio::fault::setAfterHook([](quorvane::fileio::FileStep) { stopAfterStep(); });
  }
  return quorvane::cli::runCommandLine(argc, argv);
}
