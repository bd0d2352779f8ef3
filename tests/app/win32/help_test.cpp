// SPDX-License-Identifier: MIT
// quorvane.exe's answers to --help, --version, /? and a wrong command line, as a Windows user
// meets them: the real program, started in a console of the test's own (the text is read back
// from the console's screen), or with no console at all (the text is read from the box it
// shows, which the test then closes). The exit statuses stay those of the command line.

#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/window_options.h"
#include "support/win32_input.h"
#include "vcl/win32/native.h"

namespace quorvane::app {
namespace {

using testing::input::messageOf;
using testing::input::textOf;

std::wstring wide(const std::string& utf8) {
  return vcl::win32::wideOf(utf8, CP_UTF8);
}

// The texts' lines, without the line breaks the console and the box each show in their way.
std::vector<std::wstring> linesOf(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == L' ' || line.back() == L'\r')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The system's folder ("C:\windows"), which exists and holds no save.
std::wstring windows() {
  wchar_t folder[MAX_PATH] = L"";
  GetWindowsDirectoryW(folder, MAX_PATH);
  return folder;
}

std::string narrow(const std::wstring& ascii) {
  return std::string(ascii.begin(), ascii.end());
}

struct Case {
  std::wstring arguments;
  std::string shown;
  DWORD status;
};

std::vector<Case> cases() {
  return {
      {L"--help", helpText("quorvane"), 0},
      {L"/?", helpText("quorvane"), 0},
      {L"--version", versionText("quorvane"), 0},
      {L"--frobnicate",
       "quorvane: unknown option '--frobnicate'\nTry 'quorvane --help' for more information.\n", 2},
      // A quoted folder with its last backslash, which reaches the program as C:\windows": the
      // folder itself, which holds no save.
      {L"--game-dir \"" + windows() + L"\\\"",
       "quorvane: The folder " + narrow(windows()) +
           "\\ holds no saved game (save1.gam to save10.gam).\n",
       2},
  };
}

PROCESS_INFORMATION start(const std::wstring& arguments, DWORD flags) {
  std::wstring commandLine = L"\"" + wide(QUORVANE_PROGRAM) + L"\" " + arguments;
  // No handles of its own, as a window program started from a console or from the desktop.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                             nullptr, &startup, &process));
  return process;
}

// Waits for the program's end however long a busy machine takes: CTest's timeout is what ends
// a program that never ends.
DWORD finish(PROCESS_INFORMATION& process) {
  DWORD status = 259;
  EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0) << "it did not end";
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

HANDLE copyOf(HANDLE handle) {
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  return copy;
}
// Puts `handle` back as the standard handle and under the runtime's file descriptor `fd`.
void restore(int fd, DWORD which, HANDLE handle) {
  SetStdHandle(which, handle);
  const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY);
  if (opened >= 0 && opened != fd) {
    _dup2(opened, fd);
    _close(opened);
  }
}

TEST(QuorvaneHelpTest, StartedFromAConsoleItPrintsThereAndEndsAsTheCommandLineSays) {
  FreeConsole();
  // The test's own output stays where it goes (the system may close the handles it had when
  // it makes a console); only the program's goes to the new console.
  const HANDLE output = copyOf(GetStdHandle(STD_OUTPUT_HANDLE));
  const HANDLE error = copyOf(GetStdHandle(STD_ERROR_HANDLE));
  ASSERT_TRUE(AllocConsole());
  HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  SetStdHandle(STD_OUTPUT_HANDLE, output);
  SetStdHandle(STD_ERROR_HANDLE, error);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);
  // As wide as the console Windows 10 opens.
  ASSERT_TRUE(SetConsoleScreenBufferSize(screen, {120, 60}));
  for (const Case& c : cases()) {
    SCOPED_TRACE(std::string(c.arguments.begin(), c.arguments.end()));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &info));
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterW(screen, L' ', cells, {0, 0}, &written);
    SetConsoleCursorPosition(screen, {0, 0});

    PROCESS_INFORMATION process = start(c.arguments, 0);
    EXPECT_EQ(finish(process), c.status);

    std::wstring shown(cells, L' ');
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, shown.data(), cells, {0, 0}, &read));
    std::wstring rows;
    for (DWORD at = 0; at < read; at += static_cast<DWORD>(info.dwSize.X))
      rows += shown.substr(at, static_cast<std::size_t>(info.dwSize.X)) + L"\n";
    EXPECT_EQ(linesOf(rows), linesOf(wide(c.shown)));
  }
  CloseHandle(screen);
  FreeConsole();
  restore(1, STD_OUTPUT_HANDLE, output);
  restore(2, STD_ERROR_HANDLE, error);
}

// The message box the process shows, once it is there; none if the process ends without one.
HWND boxOf(const PROCESS_INFORMATION& process) {
  struct Search {
    DWORD process;
    HWND box;
  } search{process.dwProcessId, nullptr};
  bool ended = false;
  while (search.box == nullptr && !ended) {
    ended = WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto& wanted = *reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t name[16] = L"";
          GetClassNameW(window, name, 16);
          if (owner != wanted.process || std::wstring(name) != L"#32770" ||
              !IsWindowVisible(window))
            return TRUE;
          wanted.box = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    Sleep(10);
  }
  return search.box;
}

TEST(QuorvaneHelpTest, StartedWithNoConsoleItShowsTheSameTextInABox) {
  FreeConsole();
  for (const Case& c : cases()) {
    SCOPED_TRACE(std::string(c.arguments.begin(), c.arguments.end()));
    PROCESS_INFORMATION process = start(c.arguments, DETACHED_PROCESS);
    HWND box = boxOf(process);
    ASSERT_NE(box, nullptr) << "no box";
    EXPECT_EQ(textOf(box), L"Quorvane");
    EXPECT_EQ(linesOf(messageOf(box)), linesOf(wide(c.shown)));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(finish(process), c.status);
  }
}

}  // namespace
}  // namespace quorvane::app
