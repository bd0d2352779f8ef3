// SPDX-License-Identifier: MIT
#pragma once

// The Win32 backend's side of the controls, for the backend itself and for tests that drive
// the windows.

#include <windows.h>

#include <string>

#include "vcl/controls.h"
#include "vcl/spin.h"

namespace quorvane::vcl {

class TButton;
class TComboBox;
class TForm;
class TRadioButton;

// What a native control is, for the messages it takes and sends.
enum class NativeKind { Form, Container, Button, CheckBox, RadioButton, ComboBox, ListBox, Edit };

// A control's native window is made when it is first needed: when the control is given its
// bounds (so that it is made where it stands, at once, rather than made and then moved, which
// costs the system several calls more), when the system is asked anything of it, or when its
// form is shown. Until then the part holds what the window is to be made of.
struct NativeControl {
  NativeControl(HWND window, NativeKind what) : hwnd(window), kind(what) {}
  NativeControl(const NativeControl&) = delete;
  NativeControl& operator=(const NativeControl&) = delete;
  virtual ~NativeControl();
  // Moves the control to its bounds, given in pixels at 96 dpi, at the control's scale.
  virtual void place(int left, int top, int width, int height);
  // Pixels at 96 dpi to the pixels of the monitor the window is on.
  int scaled(int designPixels) const { return MulDiv(designPixels, dpi, 96); }
  // The window's bounds at its making, in its parent's pixels: the design's, scaled.
  RECT boundsToMake() const;
  // What follows the window's making, once it is bound to `control` (the spin edit's arrows).
  virtual void made(TWinControl* /*control*/) {}

  HWND hwnd;  // null until the window is made: use handleOf, which makes it
  NativeKind kind;
  WNDPROC ownProcedure = nullptr;  // the window's own procedure, which ours passes messages on to
  HFONT ownFont = nullptr;         // a font set on the control itself, owned
  HFONT font = nullptr;            // the font it shows: its own or its nearest parent's
  bool checked = false;            // a radio button's state, as the control last reported it
  int dpi = 96;                    // the scale of the monitor its window is on
  // What the design gives, at 96 dpi, to be scaled again when the window moves to a monitor
  // of another scale: the bounds and the font of its own (no family: none).
  TRect design;
  std::string ownFontFamily;
  int ownFontHeight = 0;
  // The name a screen reader reads, where the control was given one (see accessibleObject).
  std::wstring accessibleName;
  // What the window is made of (see createNative).
  const wchar_t* windowClass = nullptr;
  std::wstring text;
  DWORD style = 0;
  DWORD extendedStyle = 0;
};

namespace win32 {

// The system's scale, at which every window starts before it learns its monitor's, and pixels
// at 96 dpi to its pixels.
int systemDpi();
int scaled(int designPixels);
// The scale of the monitor `window` is on, in dots per inch.
int dpiOf(HWND window);
// The window's controls, fonts and client area scaled anew from their design to `dpi`.
void rescale(TForm* form, int dpi);

// The tool's texts are bytes of the system's ANSI code page, as the platform's own programs
// read text files; `codePage` names another one.
std::wstring wideOf(const std::string& ansi, UINT codePage = CP_ACP);
std::string ansiOf(const std::wstring& wide, UINT codePage = CP_ACP);

// The control's native window, made now if it is not yet (with its parents first).
HWND handleOf(const TWinControl* control);
// The spin edit's arrow buttons (its edit field is handleOf).
HWND upDownOf(const TSpinEdit* spin);

// Registers, once, a window class of ours: the dialog face colour, the arrow cursor, `icon`
// (none: the system's default). Returns its name.
const wchar_t* windowClassOf(const wchar_t* name, WNDPROC procedure, HICON icon = nullptr);

// A window's text.
std::wstring textOf(HWND window);

// The control a native window belongs to, if any: from a table of our own, which costs no call
// to the system (a window property would cost one on every message under Wine). A window is
// in it from registerWindow until unregisterWindow, which its WM_NCDESTROY calls.
TWinControl* controlAt(HWND window);
void registerWindow(HWND window, TWinControl* control);
void unregisterWindow(HWND window);
// Puts `procedure` in front of the window's own and returns the window's own, which
// `procedure` passes the messages on to with CallWindowProcW.
WNDPROC subclass(HWND window, WNDPROC procedure);

// What a control's window (the spin edit's field or its arrows) answers a screen reader's
// WM_GETOBJECT for its client area, `flags` being the message's wParam: the system's own object
// with the name the control was given and what the system's object does not know of its kind;
// 0, for the system's own answer, where the control was given no name.
LRESULT accessibleObject(HWND window, const TWinControl* control, WPARAM flags);
// Whether WM_GETOBJECT's lParam asks for the client area's object.
bool isClientObjectQuery(LPARAM objectId);

// A child's notification (WM_COMMAND, WM_NOTIFY) sent to its parent's window: handled, with
// `result`, when it comes from one of our controls.
bool routeNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The program file's full name (platform.cpp).
std::wstring moduleFileName();

// What the controls' files share (controls.cpp).
HINSTANCE instance();
// A native control of class `windowClass` inside `parent`'s window, its window not yet made
// and the part not yet bound to its control (see bind).
NativeControlPtr createNative(TWinControl* parent, NativeKind kind, const wchar_t* windowClass,
                              const std::string& text, DWORD style, DWORD extendedStyle = 0,
                              NativeControl* part = nullptr);
// Ties a native control to its control: it shows its parent's font, and once its window is
// made the control is found from the window and the window's messages pass our code first.
void bind(TWinControl* control);
// Makes the form's own window (forms.cpp), with the caption, place and size given so far.
void makeFormWindow(TForm* form);

// What each family makes of its controls' messages, which pass the controls' own window
// procedure (keys, characters, focus, timers) or their parent's (notifications) first.
// stdctrls.cpp: a click on a radio button; a drop-down list about to open; a key on a push
// button, true when it is taken.
void radioClicked(TRadioButton* radio);
void fitDropDown(const TComboBox* menu);
bool buttonKey(TButton* button, WPARAM key, LPARAM flags);
// spin.cpp: the arrows' change of `delta`, answered with the up-down's result; a message of the
// spin edit's field, true when it is taken.
LRESULT spinArrow(TSpinEdit* spin, int delta);
bool spinFieldMessage(TSpinEdit* spin, UINT message, WPARAM wParam);

}  // namespace win32
}  // namespace quorvane::vcl
