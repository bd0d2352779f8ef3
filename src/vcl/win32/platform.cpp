// SPDX-License-Identifier: MIT
// The platform on the system's own: the program's start, the warning sound, the program's file
// name, the command line's texts, the box before the window and the configuration folder.

#include "vcl/platform.h"

#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "vcl/win32/native.h"

namespace quorvane::vcl {

// ---------------------------------------------------------------------------------------------
// Start-up

// The system's controls need no application object: the toolkit part stays empty.
struct Platform::Toolkit {};

Platform::Platform(std::unique_ptr<Toolkit> toolkit) : toolkit_(std::move(toolkit)) {}
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;
Platform::~Platform() = default;

Platform InitializePlatform(int&, char**) {
  // The manifest makes the program scale itself on every monitor; a program started without
  // it scales itself at least by the system's resolution, rather than being stretched.
  if (!IsProcessDPIAware()) SetProcessDPIAware();
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&classes);
  return Platform();
}

void systemBeep() {
  MessageBeep(MB_OK);
}

namespace win32 {
std::wstring moduleFileName() {
  std::wstring name(256, L'\0');  // grown until the whole name fits
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(name.size() * 2);
  }
}
}  // namespace win32

std::string programFileName() {
  const std::wstring path = win32::moduleFileName();
  return win32::ansiOf(path.substr(path.find_last_of(L"\\/") + 1));
}

namespace {

std::wstring utf16Of(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  wide.resize(static_cast<std::size_t>(
      std::max(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size), 0)));
  return wide;
}

// Writes to a console in UTF-16, which shows every character whatever its code page.
bool writeConsole(HANDLE console, const std::wstring& text) {
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return false;
  DWORD written = 0;
  return WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) !=
         FALSE;
}

}  // namespace

void showCommandLineText(const std::string& text, bool error) {
  // A handle the program was given (a pipe, a file, a console) is where the caller looks.
  HANDLE given = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (given != nullptr && given != INVALID_HANDLE_VALUE &&
      GetFileType(given) != FILE_TYPE_UNKNOWN) {
    if (writeConsole(given, utf16Of(text))) return;
    DWORD written = 0;
    if (WriteFile(given, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return;
  }
  // A window program started from a console has no handles of it: it joins that console (or
  // finds itself in it already, as some systems start it).
  const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
  if (attached || GetLastError() == ERROR_ACCESS_DENIED) {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    // The shell has shown its prompt already: the text starts on a line of its own.
    const bool shown =
        console != INVALID_HANDLE_VALUE && writeConsole(console, L"\n" + utf16Of(text));
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    if (attached) FreeConsole();
    if (shown) return;
  }
  MessageBoxW(nullptr, utf16Of(text).c_str(), L"Quorvane",
              MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

void ShowMessage(const std::string& text) {
  MessageBoxW(nullptr, win32::wideOf(text).c_str(), L"Quorvane",
              MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

std::filesystem::path UserConfigurationFolder() {
  wchar_t* roaming = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming)))
    folder = std::filesystem::path(roaming) / L"Quorvane";
  CoTaskMemFree(roaming);
  return folder;
}

}  // namespace quorvane::vcl
