// SPDX-License-Identifier: MIT
// The platform on the system's own: the warning sound and the program's file name.

#include "vcl/platform.h"

#include <windows.h>

#include <string>

#include "vcl/win32/native.h"

namespace quorvane::vcl {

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

}  // namespace quorvane::vcl
