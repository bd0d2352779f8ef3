// SPDX-License-Identifier: MIT
// The least a Win32 window program does before its window shows: one window class, one window
// of the main window's size with a button, shown, and the message loop. Built like
// quorvane.exe (statically, the same toolchain), for timing beside it.

#include <windows.h>

namespace {
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

int main() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"Minimal";
  RegisterClassW(&windowClass);
  HWND window =
      CreateWindowExW(0, L"Minimal", L"Minimal", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 212, 225,
                      494, 221, nullptr, nullptr, windowClass.hInstance, nullptr);
  CreateWindowExW(0, L"BUTTON", L"Quorvanize", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8, 8, 73, 17,
                  window, nullptr, windowClass.hInstance, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
