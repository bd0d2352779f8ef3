// SPDX-License-Identifier: MIT
#pragma once

// Input for the tests that drive the system's own controls, as the system delivers it
// (SendInput), at places on the screen.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace quorvane::testing::input {

// A window's text, as a screen reader reads it.
inline std::wstring textOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A message box's message: the text of its static control that is not its icon.
inline std::wstring messageOf(HWND box) {
  std::wstring message;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = L"";
    GetClassNameW(child, name, 16);
    if (_wcsicmp(name, L"Static") == 0 && !textOf(child).empty()) message = textOf(child);
  }
  return message;
}

inline void send(std::vector<INPUT> inputs) {
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
            inputs.size());
}

inline INPUT keyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// A mouse event at `where` on the screen: each event carries its place, so that no pointer
// motion the display reports meanwhile can move it.
inline INPUT mouseInput(DWORD flags, POINT where) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(where.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(where.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return input;
}

// The middle of a window on the screen.
inline POINT centreOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The upper or lower half of an up-down control's arrows.
inline POINT arrowOf(HWND upDown, bool up) {
  RECT r;
  GetWindowRect(upDown, &r);
  return {(r.left + r.right) / 2,
          up ? r.top + (r.bottom - r.top) / 4 : r.bottom - (r.bottom - r.top) / 4};
}

}  // namespace quorvane::testing::input
