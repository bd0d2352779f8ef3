// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

// Hands the arguments to runCommandLine and returns its exit status.
int main(int argc, char** argv) {
  return quorvane::cli::runCommandLine(argc, argv);
}
