// SPDX-License-Identifier: MIT
// The program's own surroundings on Windows, read in UTF-16 and handed on in UTF-8.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>

#include "fileio/path_text.h"
#include "fileio/program.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

std::vector<std::string> argumentsInUtf8(int, char**) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide && i < count; ++i) arguments.push_back(utf8Of(fs::path(wide[i])));
  ::LocalFree(wide);
  return arguments;
}

std::optional<std::string> environmentVariable(const char* name) {
  const std::wstring wide = fs::path(name).wstring();
  const DWORD size = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(wide.c_str(), value.data(), size);
  if (got == 0 || got >= size) return std::nullopt;
  value.resize(got);
  return utf8Of(fs::path(value));
}

// The module's file name, in a buffer that grows until the name fits: no length is too long.
fs::path programFile() {
  std::wstring name(512, L'\0');
  for (;;) {
    const DWORD got = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (got == 0) return {};
    if (got < name.size()) {
      name.resize(got);
      return fs::path(name);
    }
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
}

void printInUtf8() {
  ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace quorvane::fileio
