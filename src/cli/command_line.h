// SPDX-License-Identifier: MIT
#pragma once

namespace quorvane::cli {

// The whole of quorvane-cli: parses the arguments, runs the command and returns the exit
// status (0 done, 1 a file step failed, 2 bad arguments).
int runCommandLine(int argc, char** argv);

}  // namespace quorvane::cli
