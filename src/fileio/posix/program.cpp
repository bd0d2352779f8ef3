// SPDX-License-Identifier: MIT
// The program's own surroundings on POSIX, where argv and the environment are already UTF-8.
#include "fileio/program.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace quorvane::fileio {

std::vector<std::string> argumentsInUtf8(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

fs::path programFile() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self;
}

void printInUtf8() {}

}  // namespace quorvane::fileio
