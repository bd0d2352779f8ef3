// SPDX-License-Identifier: MIT
#pragma once

// The Win32 backend's side of the controls, for the backend itself and for tests that drive
// the windows.

#include <windows.h>

#include <string>

#include "vcl/controls.h"
#include "vcl/spin.h"

namespace quorvane::vcl {

// What a native control is, for the messages it takes and sends.
enum class NativeKind { Form, Container, Button, CheckBox, RadioButton, ComboBox, ListBox, Edit };

struct NativeControl {
  NativeControl(HWND window, NativeKind what) : hwnd(window), kind(what) {}
  NativeControl(const NativeControl&) = delete;
  NativeControl& operator=(const NativeControl&) = delete;
  virtual ~NativeControl();
  // Moves the control to its bounds, given in pixels at 96 dpi.
  virtual void place(int left, int top, int width, int height);

  HWND hwnd;
  NativeKind kind;
  HFONT ownFont = nullptr;  // a font set on the control itself, owned
  HFONT font = nullptr;     // the font it shows: its own or its nearest parent's
  bool checked = false;     // a radio button's state, as the control last reported it
};

namespace win32 {

// The window property that names a native window's control.
inline constexpr wchar_t kControlProperty[] = L"Quorvane.Control";

// Pixels at 96 dpi to the screen's pixels.
int scaled(int designPixels);

std::wstring wideOf(const std::string& cp1252);
std::string cp1252Of(const std::wstring& wide);

HWND handleOf(const TWinControl* control);
// The spin edit's arrow buttons (its edit field is handleOf).
HWND upDownOf(const TSpinEdit* spin);

// Registers, once, a window class of ours: the dialog face colour, the arrow cursor, `icon`
// (none: the system's default). Returns its name.
const wchar_t* windowClassOf(const wchar_t* name, WNDPROC procedure, HICON icon = nullptr);

// A window's text.
std::wstring textOf(HWND window);

// The control a native window belongs to, if any.
TWinControl* controlAt(HWND window);

// A child's notification (WM_COMMAND, WM_NOTIFY) sent to its parent's window: handled, with
// `result`, when it comes from one of our controls.
bool routeNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace win32
}  // namespace quorvane::vcl
