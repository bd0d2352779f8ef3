// SPDX-License-Identifier: MIT
// quorvane-cli that stops itself just before its N-th file step, N from the environment
// variable QUORVANE_STOP_AT_STEP, so that a test can kill or signal a patch at a moment it
// chooses instead of one it hopes for. Without the variable it is quorvane-cli.

#include <signal.h>

#include <cstdlib>

#include "cli/command_line.h"
#include "fileio/file.h"

int main(int argc, char** argv) {
  if (const char* at = std::getenv("QUORVANE_STOP_AT_STEP")) {
    static const long stopAt = std::atol(at);
    static long calls = 0;
    quorvane::fileio::fault::setHook([](quorvane::fileio::FileStep) {
      if (++calls == stopAt) ::raise(SIGSTOP);
      return 0;
    });
  }
  return quorvane::cli::runCommandLine(argc, argv);
}
