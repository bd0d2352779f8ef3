// SPDX-License-Identifier: MIT
// Child processes for the tests on Windows: CreateProcessW, with standard output and error
// going to files that are read back once the child has ended.
#include <windows.h>

#include <stdexcept>

#include "fileio/path_text.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane::testing {

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& argument) {
  // An empty argument must be quoted, or it would vanish from the command line. Backslashes alone
  // need no quoting, because they are special only in front of a quote.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes in front of a quote are doubled and one more escapes the quote, so one backslash
    // and a quote become three backslashes and a quote. In front of anything else they stay as
    // they are.
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes are doubled so that they do not escape the closing quote.
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

HANDLE inheritableFile(const fs::path& path) {
  // The TRUE makes the handle inheritable. Without it the child could not write to the file.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make " + path.string());
  return file;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const fs::path& workDir) {
  std::wstring commandLine;
  for (const std::string& argument : argv) {
    commandLine +=
        (commandLine.empty() ? L"" : L" ") + quoted(fileio::pathFromUtf8(argument).wstring());
  }
  return runCommandLine(commandLine, workDir);
}

// Takes the command line by value because CreateProcessW needs a buffer it may write to.
ProcessResult runCommandLine(std::wstring commandLine, const fs::path& workDir) {
  const TempDir streams;
  // Files, unlike pipes, do not fill up, so the child cannot block while the parent only waits.
  const HANDLE out = inheritableFile(streams / "out");
  const HANDLE err = inheritableFile(streams / "err");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag the three handles below are ignored.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, workDir.c_str(), &startup, &process);
  // Read at once, since closing the handles could replace the error.
  const DWORD startError = started ? 0 : ::GetLastError();
  ::CloseHandle(out);
  ::CloseHandle(err);
  if (!started) {
    throw std::runtime_error("cannot start " + fileio::utf8Of(commandLine) + ": error " +
                             std::to_string(startError));
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  // The wait has to come first: the exit code of a running process reads as STILL_ACTIVE.
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ProcessResult result;
  // Codes above the range of int turn negative: 0xC0000005 becomes -1073741819.
  result.exitStatus = static_cast<int>(code);
  result.out = readText(streams / "out");
  result.err = readText(streams / "err");
  return result;
}

}  // namespace quorvane::testing
