// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::fileio {

// The program's arguments in UTF-8: on Windows taken from the UTF-16 command line, so that a
// folder named in any script reaches us whole; elsewhere `argv` itself.
std::vector<std::string> argumentsInUtf8(int argc, char** argv);

// The value of an environment variable in UTF-8 (on Windows taken from the UTF-16
// environment); none where it is not set.
std::optional<std::string> environmentVariable(const char* name);

// The running program's own file, as the system knows it; empty where it cannot tell.
std::filesystem::path programFile();

// Makes the console show what the program prints in UTF-8 (Windows); nothing elsewhere.
void printInUtf8();

}  // namespace quorvane::fileio
