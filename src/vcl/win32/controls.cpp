// SPDX-License-Identifier: MIT
// What every control is on the system's own windows: its native window, bound to it and
// subclassed, so that the keys the class library gives a meaning (Tab, the arrows) and the
// notifications its children send reach our code; its place, visibility, focus and font; the
// name a screen reader reads (the object it reads is in accessible.cpp).

#include "vcl/controls.h"

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "vcl/forms.h"
#include "vcl/spin.h"
#include "vcl/stdctrls.h"
#include "vcl/win32/native.h"

namespace quorvane::vcl {

namespace win32 {

int systemDpi() {
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int perInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return perInch > 0 ? perInch : 96;
  }();
  return dpi;
}

HINSTANCE instance() {
  return GetModuleHandleW(nullptr);
}

int scaled(int designPixels) {
  return MulDiv(designPixels, systemDpi(), 96);
}

namespace {
// A function of user32 that older versions of Windows lack (the scale per monitor came with
// Windows 10): null where there is none.
template <typename Function>
Function* user32Function(const char* name) {
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(found));
}
}  // namespace

int dpiOf(HWND window) {
  static auto* const forWindow = user32Function<decltype(GetDpiForWindow)>("GetDpiForWindow");
  const int dpi = forWindow != nullptr ? static_cast<int>(forWindow(window)) : 0;
  return dpi > 0 ? dpi : systemDpi();
}

std::wstring wideOf(const std::string& ansi, UINT codePage) {
  if (ansi.empty()) return {};
  const int size = static_cast<int>(ansi.size());
  const int length = MultiByteToWideChar(codePage, 0, ansi.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(codePage, 0, ansi.data(), size, wide.data(), length);
  return wide;
}

std::string ansiOf(const std::wstring& wide, UINT codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, ansi.data(), length, nullptr, nullptr);
  return ansi;
}

// Makes the control's window (below).
void makeWindow(TWinControl* control);

HWND handleOf(const TWinControl* control) {
  NativeControl& native = control->Native();
  // Making the window changes no state the control shows: it is its native side, made late.
  if (native.hwnd == nullptr) makeWindow(const_cast<TWinControl*>(control));
  return native.hwnd;
}

namespace {
std::unordered_map<HWND, TWinControl*>& controlsByWindow() {
  static std::unordered_map<HWND, TWinControl*> controls;
  return controls;
}
}  // namespace

TWinControl* controlAt(HWND window) {
  const auto found = controlsByWindow().find(window);
  return found != controlsByWindow().end() ? found->second : nullptr;
}

void registerWindow(HWND window, TWinControl* control) {
  controlsByWindow()[window] = control;
}

void unregisterWindow(HWND window) {
  controlsByWindow().erase(window);
}

WNDPROC subclass(HWND window, WNDPROC procedure) {
  return reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

std::wstring textOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

const wchar_t* windowClassOf(const wchar_t* name, WNDPROC procedure, HICON icon) {
  WNDCLASSW windowClass{};
  if (GetClassInfoW(instance(), name, &windowClass)) return name;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance();
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  if (RegisterClassW(&windowClass) == 0) throw std::runtime_error("Error creating window");
  return name;
}

}  // namespace win32

using win32::ansiOf;
using win32::controlAt;
using win32::handleOf;
using win32::textOf;
using win32::wideOf;

NativeControl::~NativeControl() {
  if (ownFont != nullptr) DeleteObject(ownFont);
}

void NativeControl::place(int left, int top, int width, int height) {
  MoveWindow(hwnd, scaled(left), scaled(top), scaled(width), scaled(height), TRUE);
}

RECT NativeControl::boundsToMake() const {
  return {scaled(design.Left), scaled(design.Top), scaled(design.Right), scaled(design.Bottom)};
}

void NativeControlDeleter::operator()(NativeControl* native) const {
  delete native;
}

LRESULT CALLBACK controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

bool isDown(int virtualKey) {
  return (GetKeyState(virtualKey) & 0x8000) != 0;
}

}  // namespace

// Makes the control's window inside its parent's (made first), where the design puts it, and
// ties it to the control: the control is found from the window, the window's messages pass our
// code first, and it shows its font.
void win32::makeWindow(TWinControl* control) {
  NativeControl& native = control->Native();
  if (native.kind == NativeKind::Form) {
    win32::makeFormWindow(static_cast<TForm*>(control));
    return;
  }
  HWND parent = handleOf(control->Parent());
  const RECT bounds = native.boundsToMake();
  HWND window =
      CreateWindowExW(native.extendedStyle, native.windowClass, native.text.c_str(),
                      WS_CHILD | native.style, bounds.left, bounds.top, bounds.right - bounds.left,
                      bounds.bottom - bounds.top, parent, nullptr, win32::instance(), nullptr);
  if (window == nullptr) throw std::runtime_error("Error creating window");
  native.hwnd = window;
  native.text.clear();
  win32::registerWindow(window, control);
  native.ownProcedure = win32::subclass(window, controlProc);
  if (native.font != nullptr)
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(native.font), FALSE);
  native.made(control);
}

namespace win32 {

NativeControlPtr createNative(TWinControl* parent, NativeKind kind, const wchar_t* windowClass,
                              const std::string& text, DWORD style, DWORD extendedStyle,
                              NativeControl* part) {
  NativeControlPtr native(part != nullptr ? part : new NativeControl(nullptr, kind));
  native->kind = kind;
  native->dpi = parent->Native().dpi;
  native->windowClass = windowClass;
  native->text = wideOf(text);
  native->style = WS_VISIBLE | style;
  native->extendedStyle = extendedStyle;
  return native;
}

void bind(TWinControl* control) {
  NativeControl& native = control->Native();
  if (control->Parent() != nullptr) native.font = control->Parent()->Native().font;
}

}  // namespace win32

namespace {

// Gives `control` and every control below it without a font of its own the font `font`.
void showFont(TWinControl* control, HFONT font) {
  NativeControl& native = control->Native();
  native.font = font;
  // A window not made yet takes it when it is.
  if (native.hwnd != nullptr)
    SendMessageW(native.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  for (TWinControl* child : control->TabList()) {
    if (child->Native().ownFont == nullptr) showFont(child, font);
  }
}

// Whether the window and its parents up to the form are shown and enabled.
bool shownAndEnabledInForm(const TWinControl* control) {
  HWND top = control->Form() ? handleOf(control->Form()) : nullptr;
  for (HWND window = handleOf(control); window != nullptr && window != top;
       window = GetParent(window)) {
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TWinControl

void TWinControl::SetBounds(int left, int top, int width, int height) {
  width_ = width;
  height_ = height;
  Native().design = {left, top, left + width, top + height};
  // A window not made yet is made here, where it stands.
  if (Native().hwnd == nullptr) {
    handleOf(this);
    return;
  }
  Native().place(left, top, width, height);
}

bool TWinControl::Visible() const {
  if (Native().hwnd == nullptr) return (Native().style & WS_VISIBLE) != 0;
  return (GetWindowLongPtrW(Native().hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void TWinControl::SetVisible(bool visible) {
  ShowWindow(handleOf(this), visible ? SW_SHOWNA : SW_HIDE);
}

// The window answers a screen reader's WM_GETOBJECT with it (see accessibleObject); the caption
// shown stays.
void TWinControl::SetAccessibleName(const std::string& name) {
  Native().accessibleName = wideOf(name);
}

bool TWinControl::CanFocus() const {
  return Native().kind != NativeKind::Container && shownAndEnabledInForm(this);
}

void TWinControl::SetFocus() {
  ::SetFocus(handleOf(this));
}

void TWinControl::FocusByKey(bool) {
  ::SetFocus(handleOf(this));
  // A field reached with the keyboard shows its whole text selected, as in the system's
  // dialogs.
  if (Native().kind == NativeKind::Edit) SendMessageW(handleOf(this), EM_SETSEL, 0, -1);
}

bool TWinControl::Focused() const {
  return Native().hwnd != nullptr && GetFocus() == Native().hwnd;
}

void TWinControl::SetFont(const std::string& family, int pixelHeight) {
  NativeControl& native = Native();
  HFONT font = CreateFontW(-native.scaled(pixelHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, wideOf(family).c_str());
  if (font == nullptr) return;  // the system's font stays
  HFONT previous = native.ownFont;
  native.ownFont = font;
  native.ownFontFamily = family;
  native.ownFontHeight = pixelHeight;
  showFont(this, font);
  if (previous != nullptr) DeleteObject(previous);
}

int TWinControl::TextHeight() const {
  HWND window = handleOf(this);
  HDC context = GetDC(window);
  HGDIOBJ before = Native().font ? SelectObject(context, Native().font) : nullptr;
  TEXTMETRICW metrics{};
  GetTextMetricsW(context, &metrics);
  if (before != nullptr) SelectObject(context, before);
  ReleaseDC(window, context);
  return MulDiv(metrics.tmHeight, 96, Native().dpi);
}

namespace win32 {

void rescale(TForm* form, int dpi) {
  std::vector<TWinControl*> controls = form->TabOrderList();
  controls.insert(controls.begin(), form);
  for (TWinControl* control : controls) control->Native().dpi = dpi;
  // Parents come before their children: a font of a control's own, made anew, passes to the
  // children that take it before a child's own font is made anew in its turn.
  for (TWinControl* control : controls) {
    const NativeControl& native = control->Native();
    if (native.ownFont != nullptr) control->SetFont(native.ownFontFamily, native.ownFontHeight);
  }
  for (TWinControl* control : controls) {
    NativeControl& native = control->Native();
    if (control == form || native.hwnd == nullptr) continue;  // made later at the new scale
    native.place(native.design.Left, native.design.Top, native.design.Width(),
                 native.design.Height());
  }
}

}  // namespace win32

// ---------------------------------------------------------------------------------------------
// Notifications from children, and the keys

namespace {

// A key the class library gives a meaning, on the control that has the focus; true when it
// is taken.
bool controlKey(TWinControl* control, WPARAM key, LPARAM flags) {
  const NativeKind kind = control->Native().kind;
  if (key == VK_TAB && !isDown(VK_CONTROL) && !isDown(VK_MENU) && control->Form() != nullptr) {
    TForm* form = control->Form();
    const bool forward = !isDown(VK_SHIFT);
    dispatch([form, forward] { form->SelectNext(forward); });
    return true;
  }
  const bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
  if (arrow && (kind == NativeKind::RadioButton || kind == NativeKind::CheckBox) &&
      !isDown(VK_CONTROL) && !isDown(VK_MENU)) {
    const bool forward = key == VK_RIGHT || key == VK_DOWN;
    dispatch([control, forward] { control->SelectNextSibling(forward); });
    return true;
  }
  if (kind == NativeKind::Button)
    return win32::buttonKey(static_cast<TButton*>(control), key, flags);
  if (kind == NativeKind::Edit)
    return win32::spinFieldMessage(static_cast<TSpinEdit*>(control), WM_KEYDOWN, key);
  return false;
}

}  // namespace

namespace win32 {

namespace {

// The drop-down list that is open (one at most): its item when it opened, and what came since.
// Closed with Escape or a click elsewhere, the menu keeps the item it had; Wine's leaves the
// item that was under the mouse, with or without telling the change.
struct OpenMenu {
  TComboBox* menu = nullptr;
  int index = -1;
  bool cancelled = false;
  bool changed = false;
};
OpenMenu openMenu;

void menuNotified(TComboBox* menu, UINT code) {
  switch (code) {
    case CBN_DROPDOWN:
      fitDropDown(menu);
      openMenu = {menu, menu->ItemIndex(), false, false};
      break;
    case CBN_SELCHANGE:
      if (openMenu.menu == menu) openMenu.changed = true;
      raise(menu->OnChange, menu);
      break;
    case CBN_SELENDOK:
      if (openMenu.menu == menu) openMenu.cancelled = false;
      break;
    case CBN_SELENDCANCEL:
      if (openMenu.menu == menu) openMenu.cancelled = true;
      break;
    case CBN_CLOSEUP:
      if (openMenu.menu == menu) {
        const OpenMenu closed = openMenu;
        openMenu = {};
        if (closed.cancelled && menu->ItemIndex() != closed.index) {
          menu->SetItemIndex(closed.index);
          // A change already told is told again, so that the presets follow the item back.
          if (closed.changed) raise(menu->OnChange, menu);
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

// A child's notification, sent to its parent's window; true when it is one of ours.
bool routeNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND && lParam != 0) {
    TWinControl* control = controlAt(reinterpret_cast<HWND>(lParam));
    if (control == nullptr) return false;
    const UINT code = HIWORD(wParam);
    switch (control->Native().kind) {
      case NativeKind::Button:
        if (code == BN_CLICKED) raise(static_cast<TButton*>(control)->OnClick, control);
        break;
      case NativeKind::RadioButton:
        if (code == BN_CLICKED) radioClicked(static_cast<TRadioButton*>(control));
        break;
      case NativeKind::ComboBox:
        menuNotified(static_cast<TComboBox*>(control), code);
        break;
      default:
        break;
    }
    result = 0;
    return true;
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    TWinControl* control = controlAt(header->hwndFrom);
    if (control == nullptr || header->code != UDN_DELTAPOS) return false;
    result = spinArrow(static_cast<TSpinEdit*>(control),
                       reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
    return true;
  }
  return false;
}

}  // namespace win32

// Every message of a control's window passes here first.
LRESULT CALLBACK controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWinControl* control = controlAt(window);
  if (control == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  const WNDPROC own = control->Native().ownProcedure;
  LRESULT result = 0;
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
      if (win32::routeNotification(message, wParam, lParam, result)) return result;
      break;
    case WM_KEYDOWN:
      if (window == control->Native().hwnd && controlKey(control, wParam, lParam)) return 0;
      break;
    case WM_CHAR:
    case WM_KILLFOCUS:
    case WM_TIMER:
      // The spin edit's field: its typing, its focus loss and its held arrows.
      if (control->Native().kind == NativeKind::Edit && window == control->Native().hwnd &&
          win32::spinFieldMessage(static_cast<TSpinEdit*>(control), message, wParam))
        return 0;
      break;
    case WM_GETOBJECT:
      if (win32::isClientObjectQuery(lParam)) {
        if (const LRESULT object = win32::accessibleObject(window, control, wParam)) return object;
      }
      break;
    case WM_NCDESTROY:
      result = CallWindowProcW(own, window, message, wParam, lParam);
      win32::unregisterWindow(window);
      return result;
    default:
      break;
  }
  return CallWindowProcW(own, window, message, wParam, lParam);
}

}  // namespace quorvane::vcl
