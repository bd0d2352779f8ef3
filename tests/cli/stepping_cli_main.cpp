// SPDX-License-Identifier: MIT
// quorvane-cli that stops just before its N-th file step, N from the environment variable
// QUORVANE_STOP_AT_STEP, so that a test can end a patch at a moment it chooses instead of one it
// hopes for. On POSIX it stops itself (SIGSTOP) for the test to kill or signal; on Windows it
// ends itself there as TerminateProcess ends a program, with exit code kKilled. With
// QUORVANE_HALF_WRITES set, every write moves half of what is left, so that a stop can fall in
// the middle of a write. Without the variables it is quorvane-cli.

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
}

int main(int argc, char** argv) {
  if (const char* at = std::getenv("QUORVANE_STOP_AT_STEP")) {
    static const long stopAt = std::atol(at);
    static long calls = 0;
    static const bool halfWrites = std::getenv("QUORVANE_HALF_WRITES") != nullptr;
    quorvane::fileio::fault::setHook([](quorvane::fileio::FileStep step) {
      if (++calls == stopAt) {
#ifdef _WIN32
        ::TerminateProcess(::GetCurrentProcess(), kKilled);
#else
        (void)kKilled;
        ::raise(SIGSTOP);
#endif
      }
      return halfWrites && step == quorvane::fileio::FileStep::Write
                 ? quorvane::fileio::fault::kHalfTransfer
                 : 0;
    });
  }
  return quorvane::cli::runCommandLine(argc, argv);
}
