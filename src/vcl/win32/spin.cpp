// SPDX-License-Identifier: MIT
// The spin edit on the system's own: an EDIT and an up-down control at its right edge, its buddy;
// the keys, the typing, the focus loss and the held arrows reach the spin edit's rules.

#include "vcl/spin.h"

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "text/integer_field.h"
#include "vcl/backend_access.h"
#include "vcl/win32/native.h"

namespace quorvane::vcl {

using win32::ansiOf;
using win32::bind;
using win32::createNative;
using win32::handleOf;
using win32::instance;
using win32::textOf;

namespace {

constexpr UINT_PTR kHoldTimer = 0x5155;

wchar_t decimalSeparator() {
  wchar_t separator[8] = L".";
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  return separator[0];
}

// A typed character in the spin edit's field; true when it is refused (with a beep).
bool refusedCharacter(WPARAM character) {
  if (character == L'\r' || character == L'\n') return true;  // Enter does nothing here
  if (character < 0x20 || character == 0x7F) return false;    // control keys: the field's own
  return !text::acceptsTyped(static_cast<char32_t>(character), decimalSeparator());
}

struct SpinPart final : NativeControl {
  SpinPart() : NativeControl(nullptr, NativeKind::Edit) {}
  ~SpinPart() override {
    if (IsWindow(upDown)) DestroyWindow(upDown);
  }
  // The arrows stand at the field's right edge, inside the bounds, as wide as the system's at
  // 96 dpi and scaled with the field.
  void place(int left, int top, int width, int height) override {
    const int right = scaled(left) + scaled(width);
    const int arrows = std::min(scaled(kArrowsWidth), scaled(width));
    MoveWindow(hwnd, scaled(left), scaled(top), right - arrows - scaled(left), scaled(height),
               TRUE);
    MoveWindow(upDown, right - arrows, scaled(top), arrows, scaled(height), TRUE);
  }
  // The arrows, made beside the field once it is, and tied to it.
  void made(TWinControl* control) override;
  static constexpr int kArrowsWidth = 16;
  HWND upDown = nullptr;
  WNDPROC upDownOwn = nullptr;  // the up-down's own procedure
  bool pressed = false;         // the left mouse button is down on the arrows
};

SpinPart& spinPartOf(const TSpinEdit* spin) {
  return static_cast<SpinPart&>(spin->Native());
}

// The up-down's own value never moves (every change is refused); the field's text is the value.
constexpr int kUpDownRest = 50;

LRESULT CALLBACK upDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* spin = static_cast<TSpinEdit*>(win32::controlAt(window));
  if (spin == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  SpinPart& part = spinPartOf(spin);
  const WNDPROC own = part.upDownOwn;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      part.pressed = true;
      break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      if (part.pressed) {
        part.pressed = false;
        KillTimer(part.hwnd, kHoldTimer);
        Backend::endHold(spin);
      }
      break;
    case WM_GETOBJECT:
      if (win32::isClientObjectQuery(lParam)) {
        if (const LRESULT object = win32::accessibleObject(window, spin, wParam)) return object;
      }
      break;
    case WM_NCDESTROY: {
      const LRESULT result = CallWindowProcW(own, window, message, wParam, lParam);
      win32::unregisterWindow(window);
      return result;
    }
    default:
      break;
  }
  return CallWindowProcW(own, window, message, wParam, lParam);
}

}  // namespace

namespace win32 {

LRESULT spinArrow(TSpinEdit* spin, int delta) {
  SpinPart& part = spinPartOf(spin);
  const int direction = delta > 0 ? 1 : -1;
  if (!part.pressed) {
    dispatch([spin, direction] { Backend::step(spin, direction); });  // the wheel, say
  } else if (!Backend::holding(spin)) {
    // The press: one step now, and the repeats by our own clock, not the control's.
    SetTimer(part.hwnd, kHoldTimer, 10, nullptr);
    dispatch([spin, direction] { Backend::beginHold(spin, direction); });
  }
  return TRUE;  // the up-down's own value stays
}

bool spinFieldMessage(TSpinEdit* spin, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam != VK_UP && wParam != VK_DOWN) return false;
      dispatch([spin, wParam] { Backend::step(spin, wParam == VK_UP ? 1 : -1); });
      return true;
    case WM_CHAR:
      if (!refusedCharacter(wParam)) return false;
      Beep();
      return true;
    case WM_KILLFOCUS:
      dispatch([spin] { Backend::clampOnFocusLoss(spin); });
      return false;  // the field's own handling goes on
    case WM_TIMER:
      if (wParam != kHoldTimer) return false;
      dispatch([spin] { Backend::continueHold(spin); });
      return true;
    default:
      return false;
  }
}

HWND upDownOf(const TSpinEdit* spin) {
  handleOf(spin);  // made with the field
  return spinPartOf(spin).upDown;
}

}  // namespace win32

TSpinEdit::TSpinEdit(TWinControl* parent)
    : TWinControl(parent,
                  createNative(parent, NativeKind::Edit, L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP,
                               WS_EX_CLIENTEDGE, new SpinPart)) {
  bind(this);
  SetTabStop(true);
}

void SpinPart::made(TWinControl* control) {
  // Aligned to the right, the arrows draw the field's border as their own; where they stand is
  // place's to say, at every scale.
  upDown = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT, 0, 0, 0,
                           0, GetParent(hwnd), nullptr, instance(), nullptr);
  if (upDown == nullptr) throw std::runtime_error("Error creating window");
  SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd), 0);
  SendMessageW(upDown, UDM_SETRANGE32, 0, 2 * kUpDownRest);
  SendMessageW(upDown, UDM_SETPOS32, 0, kUpDownRest);
  win32::registerWindow(upDown, control);
  upDownOwn = win32::subclass(upDown, upDownProc);
  // Taking its buddy, the up-down aligned itself to the field and narrowed it: both go where
  // the design puts them.
  place(design.Left, design.Top, design.Width(), design.Height());
}

void TSpinEdit::SetValue(int value) {
  SetWindowTextW(handleOf(this), std::to_wstring(value).c_str());
}

std::string TSpinEdit::Text() const {
  return ansiOf(textOf(handleOf(this)));
}

}  // namespace quorvane::vcl
