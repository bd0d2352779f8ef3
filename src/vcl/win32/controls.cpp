// SPDX-License-Identifier: MIT
// The controls on the system's own: BUTTON (push button, check box, radio button, group box),
// COMBOBOX with a drop-down list, LISTBOX, EDIT with an msctls_updown32 beside it, and a panel
// class of our own. Every control is subclassed, so that the keys the class library gives a
// meaning (Tab, the arrows, Enter) and the notifications its children send reach our code.

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <stdexcept>

#include "vcl/backend.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"
#include "vcl/text.h"
#include "vcl/win32/native.h"

namespace quorvane::vcl {

namespace {

constexpr wchar_t kPanelClass[] = L"QuorvanePanel";
constexpr UINT_PTR kSubclassId = 1;
constexpr UINT_PTR kHoldTimer = 0x5155;

int screenDpi() {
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

}  // namespace

namespace win32 {

int scaled(int designPixels) {
  return MulDiv(designPixels, screenDpi(), 96);
}

std::wstring wideOf(const std::string& cp1252) {
  const std::u16string utf16 = utf16FromCp1252(cp1252);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string cp1252Of(const std::wstring& wide) {
  return cp1252FromUtf16(std::u16string(wide.begin(), wide.end()));
}

HWND handleOf(const TWinControl* control) {
  return control->Native().hwnd;
}

TWinControl* controlAt(HWND window) {
  return static_cast<TWinControl*>(GetPropW(window, kControlProperty));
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

using win32::controlAt;
using win32::cp1252Of;
using win32::handleOf;
using win32::kControlProperty;
using win32::scaled;
using win32::textOf;
using win32::wideOf;

NativeControl::~NativeControl() {
  if (ownFont != nullptr) DeleteObject(ownFont);
}

void NativeControl::place(int left, int top, int width, int height) {
  MoveWindow(hwnd, scaled(left), scaled(top), scaled(width), scaled(height), TRUE);
}

void NativeControlDeleter::operator()(NativeControl* native) const {
  delete native;
}

LRESULT CALLBACK controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                             UINT_PTR subclass, DWORD_PTR data);

namespace {

bool isDown(int virtualKey) {
  return (GetKeyState(virtualKey) & 0x8000) != 0;
}

// A native control of class `windowClass` inside `parent`'s window, not yet bound to its
// control (see bind).
NativeControlPtr createNative(TWinControl* parent, NativeKind kind, const wchar_t* windowClass,
                              const std::string& text, DWORD style, DWORD extendedStyle = 0,
                              NativeControl* part = nullptr) {
  HWND window = CreateWindowExW(extendedStyle, windowClass, wideOf(text).c_str(),
                                WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, handleOf(parent),
                                nullptr, instance(), nullptr);
  if (window == nullptr) throw std::runtime_error("Error creating window");
  if (part == nullptr) return NativeControlPtr(new NativeControl(window, kind));
  part->hwnd = window;
  part->kind = kind;
  return NativeControlPtr(part);
}

// Ties a native window to its control: the control is found from the window, the window's
// messages pass our code first, and it shows its parent's font.
void bindWindow(HWND window, TWinControl* control) {
  SetPropW(window, kControlProperty, control);
  SetWindowSubclass(window, controlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(control));
}

void bind(TWinControl* control) {
  NativeControl& native = control->Native();
  bindWindow(native.hwnd, control);
  if (control->Parent() != nullptr) {
    native.font = control->Parent()->Native().font;
    if (native.font != nullptr)
      SendMessageW(native.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(native.font), FALSE);
  }
}

// Gives `control` and every control below it without a font of its own the font `font`.
void showFont(TWinControl* control, HFONT font) {
  NativeControl& native = control->Native();
  native.font = font;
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
  Native().place(left, top, width, height);
}

bool TWinControl::Visible() const {
  return (GetWindowLongPtrW(Native().hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void TWinControl::SetVisible(bool visible) {
  ShowWindow(Native().hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

bool TWinControl::CanFocus() const {
  return Native().kind != NativeKind::Container && shownAndEnabledInForm(this);
}

void TWinControl::SetFocus() {
  ::SetFocus(Native().hwnd);
}

void TWinControl::FocusByKey(bool) {
  ::SetFocus(Native().hwnd);
  // A field reached with the keyboard shows its whole text selected, as in the system's
  // dialogs.
  if (Native().kind == NativeKind::Edit) SendMessageW(Native().hwnd, EM_SETSEL, 0, -1);
}

bool TWinControl::Focused() const {
  return GetFocus() == Native().hwnd;
}

void TWinControl::SetFont(const std::string& family, int pixelHeight) {
  NativeControl& native = Native();
  HFONT font = CreateFontW(-scaled(pixelHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, wideOf(family).c_str());
  if (font == nullptr) return;  // the system's font stays
  HFONT previous = native.ownFont;
  native.ownFont = font;
  showFont(this, font);
  if (previous != nullptr) DeleteObject(previous);
}

int TWinControl::TextHeight() const {
  HDC context = GetDC(Native().hwnd);
  HGDIOBJ before = Native().font ? SelectObject(context, Native().font) : nullptr;
  TEXTMETRICW metrics{};
  GetTextMetricsW(context, &metrics);
  if (before != nullptr) SelectObject(context, before);
  ReleaseDC(Native().hwnd, context);
  return MulDiv(metrics.tmHeight, 96, screenDpi());
}

// ---------------------------------------------------------------------------------------------
// Notifications from children, and the keys

namespace {

void radioClicked(TRadioButton* radio) {
  // The system checks an automatic radio button itself and reports every click, also one on
  // the button already checked; the control's own state tells a change from a repeat.
  if (radio->Native().checked) return;
  dispatch([radio] { radio->SetChecked(true); });
}

LRESULT spinArrow(TSpinEdit* spin, const NMUPDOWN& change);

// Before a drop-down list opens, its window is made as high as its field and the items it
// shows, up to DropDownCount, so that they show without scrolling: the system takes the open
// list's height from the window's.
void fitDropDown(const TComboBox* menu) {
  HWND window = handleOf(menu);
  RECT field;
  GetWindowRect(window, &field);
  const int items = std::clamp(menu->Items()->Count(), 1, std::max(1, menu->DropDownCount()));
  const auto itemHeight = static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, 0, 0));
  SetWindowPos(window, nullptr, 0, 0, field.right - field.left,
               field.bottom - field.top + items * std::max(itemHeight, 1) + 2,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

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
  if (kind == NativeKind::Button && key == VK_RETURN) {
    // Enter presses the button that has the focus, as the space bar does; a held key does not
    // repeat the press.
    const bool repeat = (flags & (1 << 30)) != 0;
    if (!repeat) raise(static_cast<TButton*>(control)->OnClick, control);
    return true;
  }
  if (kind == NativeKind::Edit && (key == VK_UP || key == VK_DOWN)) {
    auto* spin = static_cast<TSpinEdit*>(control);
    dispatch([spin, key] { Backend::step(spin, key == VK_UP ? 1 : -1); });
    return true;
  }
  return false;
}

wchar_t decimalSeparator() {
  wchar_t separator[8] = L".";
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  return separator[0];
}

// A typed character in the spin edit's field; true when it is refused (with a beep).
bool refusedCharacter(WPARAM character) {
  if (character == L'\r' || character == L'\n') return true;  // Enter does nothing here
  if (character < 0x20 || character == 0x7F) return false;    // control keys: the field's own
  return !Backend::accepts(static_cast<char32_t>(character), decimalSeparator());
}

}  // namespace

namespace win32 {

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
        if (code == CBN_DROPDOWN) fitDropDown(static_cast<TComboBox*>(control));
        if (code == CBN_SELCHANGE) raise(static_cast<TComboBox*>(control)->OnChange, control);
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
    result =
        spinArrow(static_cast<TSpinEdit*>(control), *reinterpret_cast<const NMUPDOWN*>(lParam));
    return true;
  }
  return false;
}

}  // namespace win32

// Every message of a control's window passes here first.
LRESULT CALLBACK controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                             UINT_PTR subclass, DWORD_PTR data) {
  auto* control = reinterpret_cast<TWinControl*>(data);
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
      if (control->Native().kind == NativeKind::Edit && window == control->Native().hwnd &&
          refusedCharacter(wParam)) {
        Beep();
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      if (control->Native().kind == NativeKind::Edit && window == control->Native().hwnd) {
        auto* spin = static_cast<TSpinEdit*>(control);
        dispatch([spin] { Backend::clampOnFocusLoss(spin); });
      }
      break;
    case WM_TIMER:
      if (wParam == kHoldTimer && control->Native().kind == NativeKind::Edit) {
        auto* spin = static_cast<TSpinEdit*>(control);
        dispatch([spin] { Backend::continueHold(spin); });
        return 0;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, controlProc, subclass);
      RemovePropW(window, kControlProperty);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// TPanel, TGroupBox

namespace {

LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    if (auto* panel = static_cast<TPanel*>(controlAt(window))) {
      RECT area;
      GetClientRect(window, &area);
      // Each bevel one pixel wide, the outer one first.
      const TBevelCut cuts[2] = {panel->BevelOuter(), panel->BevelInner()};
      const UINT lowered[2] = {BDR_SUNKENOUTER, BDR_SUNKENINNER};
      const UINT raised[2] = {BDR_RAISEDOUTER, BDR_RAISEDINNER};
      for (int i = 0; i < 2; ++i) {
        if (cuts[i] == TBevelCut::bvNone) continue;
        DrawEdge(context, &area, cuts[i] == TBevelCut::bvLowered ? lowered[i] : raised[i],
                 BF_RECT | BF_ADJUST);
      }
    }
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TPanel::TPanel(TWinControl* parent)
    : TWinControl(parent, createNative(parent, NativeKind::Container,
                                       win32::windowClassOf(kPanelClass, panelProc), "",
                                       WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT)) {
  bind(this);
}

void TPanel::AlignToClient() {
  SetBounds(0, 0, Parent()->Width(), Parent()->Height());
}

void TPanel::SetBevelOuter(TBevelCut cut) {
  outer_ = cut;
  InvalidateRect(handleOf(this), nullptr, TRUE);
}

void TPanel::SetBevelInner(TBevelCut cut) {
  inner_ = cut;
  InvalidateRect(handleOf(this), nullptr, TRUE);
}

TGroupBox::TGroupBox(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, createNative(parent, NativeKind::Container, L"BUTTON", caption,
                                       BS_GROUPBOX | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT)) {
  bind(this);
}

std::string TGroupBox::Caption() const {
  return cp1252Of(textOf(handleOf(this)));
}

// ---------------------------------------------------------------------------------------------
// TButton, TCheckBox, TRadioButton

TButton::TButton(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, createNative(parent, NativeKind::Button, L"BUTTON", caption,
                                       BS_PUSHBUTTON | WS_TABSTOP)) {
  bind(this);
  SetTabStop(true);
}

std::string TButton::Caption() const {
  return cp1252Of(textOf(handleOf(this)));
}

TCheckBox::TCheckBox(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, createNative(parent, NativeKind::CheckBox, L"BUTTON", caption,
                                       BS_AUTOCHECKBOX | WS_TABSTOP)) {
  bind(this);
  SetTabStop(true);
}

std::string TCheckBox::Caption() const {
  return cp1252Of(textOf(handleOf(this)));
}
bool TCheckBox::Checked() const {
  return SendMessageW(handleOf(this), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void TCheckBox::SetChecked(bool checked) {
  SendMessageW(handleOf(this), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

TRadioButton::TRadioButton(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, createNative(parent, NativeKind::RadioButton, L"BUTTON", caption,
                                       BS_AUTORADIOBUTTON)) {
  bind(this);
}

std::string TRadioButton::Caption() const {
  return cp1252Of(textOf(handleOf(this)));
}
bool TRadioButton::Checked() const {
  return Native().checked;
}

void TRadioButton::SetChecked(bool checked) {
  NativeControl& native = Native();
  if (checked == native.checked) return;
  if (!checked) {
    native.checked = false;
    SendMessageW(native.hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    return;
  }
  // This one checked and the others of its parent not; only the checked one is a tab stop,
  // for the system's keyboard handling too.
  for (TWinControl* sibling : Parent()->TabList()) {
    NativeControl& radio = sibling->Native();
    if (radio.kind != NativeKind::RadioButton) continue;
    radio.checked = sibling == this;
    SendMessageW(radio.hwnd, BM_SETCHECK, radio.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    const LONG_PTR style = GetWindowLongPtrW(radio.hwnd, GWL_STYLE);
    SetWindowLongPtrW(radio.hwnd, GWL_STYLE,
                      radio.checked ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
  raise(OnClick, this);
  rethrowPendingFailure();
}

// ---------------------------------------------------------------------------------------------
// TComboBox, TListBox

namespace {

// The items of a COMBOBOX or LISTBOX, by the class's own messages.
class NativeStrings final : public TStrings {
 public:
  NativeStrings(HWND window, UINT add, UINT count, UINT length, UINT text)
      : window_(window), add_(add), count_(count), length_(length), text_(text) {}
  void Add(const std::string& text) override {
    const LRESULT at =
        SendMessageW(window_, add_, 0, reinterpret_cast<LPARAM>(wideOf(text).c_str()));
    if (at < 0) throw std::runtime_error("Unable to insert a line");
  }
  int Count() const override { return static_cast<int>(SendMessageW(window_, count_, 0, 0)); }
  std::string Strings(int index) const override {
    const LRESULT length = SendMessageW(window_, length_, static_cast<WPARAM>(index), 0);
    if (length < 0) throw std::out_of_range("List index out of bounds");
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window_, text_, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return cp1252Of(text);
  }

 private:
  HWND window_;
  UINT add_, count_, length_, text_;
};

}  // namespace

TComboBox::TComboBox(TWinControl* parent)
    : TWinControl(parent, createNative(parent, NativeKind::ComboBox, L"COMBOBOX", "",
                                       CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)),
      items_(std::make_unique<NativeStrings>(handleOf(this), CB_ADDSTRING, CB_GETCOUNT,
                                             CB_GETLBTEXTLEN, CB_GETLBTEXT)) {
  bind(this);
  SetTabStop(true);
}

int TComboBox::ItemIndex() const {
  return static_cast<int>(SendMessageW(handleOf(this), CB_GETCURSEL, 0, 0));
}
void TComboBox::SetItemIndex(int index) {
  SendMessageW(handleOf(this), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
void TComboBox::SetDropDownCount(int count) {
  dropDownCount_ = count;
}

TListBox::TListBox(TWinControl* parent)
    : TWinControl(parent, createNative(parent, NativeKind::ListBox, L"LISTBOX", "",
                                       LBS_NOINTEGRALHEIGHT | WS_TABSTOP, WS_EX_CLIENTEDGE)),
      items_(std::make_unique<NativeStrings>(handleOf(this), LB_ADDSTRING, LB_GETCOUNT,
                                             LB_GETTEXTLEN, LB_GETTEXT)) {
  bind(this);
  SetTabStop(true);
}

// ---------------------------------------------------------------------------------------------
// TRadioGroup

TRadioGroup::TRadioGroup(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, createNative(parent, NativeKind::Container, L"BUTTON", caption,
                                       BS_GROUPBOX | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT)) {
  bind(this);
}

std::string TRadioGroup::Caption() const {
  return cp1252Of(textOf(handleOf(this)));
}

// ---------------------------------------------------------------------------------------------
// TSpinEdit: an EDIT and an up-down control at its right edge, its buddy.

namespace {

struct SpinPart final : NativeControl {
  SpinPart() : NativeControl(nullptr, NativeKind::Edit) {}
  ~SpinPart() override {
    if (IsWindow(upDown)) DestroyWindow(upDown);
  }
  void place(int left, int top, int width, int height) override {
    MoveWindow(hwnd, scaled(left), scaled(top), scaled(width), scaled(height), TRUE);
    // The up-down takes its place at the field's right edge, inside the bounds.
    SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd), 0);
  }
  HWND upDown = nullptr;
  bool pressed = false;  // the left mouse button is down on the arrows
};

SpinPart& spinPartOf(const TSpinEdit* spin) {
  return static_cast<SpinPart&>(spin->Native());
}

// The up-down's own value never moves (every change is refused); the field's text is the value.
constexpr int kUpDownRest = 50;

LRESULT CALLBACK upDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            UINT_PTR subclass, DWORD_PTR data) {
  auto* spin = reinterpret_cast<TSpinEdit*>(data);
  SpinPart& part = spinPartOf(spin);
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
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, upDownProc, subclass);
      RemovePropW(window, kControlProperty);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT spinArrow(TSpinEdit* spin, const NMUPDOWN& change) {
  SpinPart& part = spinPartOf(spin);
  const int direction = change.iDelta > 0 ? 1 : -1;
  if (!part.pressed) {
    dispatch([spin, direction] { Backend::step(spin, direction); });  // the wheel, say
  } else if (!Backend::holding(spin)) {
    // The press: one step now, and the repeats by our own clock, not the control's.
    SetTimer(part.hwnd, kHoldTimer, 10, nullptr);
    dispatch([spin, direction] { Backend::beginHold(spin, direction); });
  }
  return TRUE;  // the up-down's own value stays
}

}  // namespace

namespace win32 {
HWND upDownOf(const TSpinEdit* spin) {
  return spinPartOf(spin).upDown;
}
}  // namespace win32

TSpinEdit::TSpinEdit(TWinControl* parent)
    : TWinControl(parent,
                  createNative(parent, NativeKind::Edit, L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP,
                               WS_EX_CLIENTEDGE, new SpinPart)) {
  bind(this);
  SetTabStop(true);
  SpinPart& part = spinPartOf(this);
  part.upDown = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT, 0, 0,
                                0, 0, handleOf(parent), nullptr, instance(), nullptr);
  if (part.upDown == nullptr) throw std::runtime_error("Error creating window");
  SendMessageW(part.upDown, UDM_SETRANGE32, 0, 2 * kUpDownRest);
  SendMessageW(part.upDown, UDM_SETPOS32, 0, kUpDownRest);
  SetPropW(part.upDown, kControlProperty, this);
  SetWindowSubclass(part.upDown, upDownProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void TSpinEdit::SetValue(int value) {
  SetWindowTextW(handleOf(this), std::to_wstring(value).c_str());
}

std::string TSpinEdit::Text() const {
  return cp1252Of(textOf(handleOf(this)));
}

}  // namespace quorvane::vcl
