// SPDX-License-Identifier: MIT
// What every control is on the system's own windows: its native window, bound to it and
// subclassed, so that the keys the class library gives a meaning (Tab, the arrows) and the
// notifications its children send reach our code; its place, visibility, focus and font; and
// what a screen reader reads of it (MSAA, which UI Automation reads too).

#include "vcl/controls.h"

#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <oleacc.h>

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
// What a screen reader reads

namespace {

BSTR bstrOf(const std::wstring& text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

bool isSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The role of the control's kind, as the system's own objects give it for these classes.
long roleOf(NativeKind kind) {
  switch (kind) {
    case NativeKind::Button:
      return ROLE_SYSTEM_PUSHBUTTON;
    case NativeKind::CheckBox:
      return ROLE_SYSTEM_CHECKBUTTON;
    case NativeKind::RadioButton:
      return ROLE_SYSTEM_RADIOBUTTON;
    case NativeKind::ComboBox:
      return ROLE_SYSTEM_COMBOBOX;
    case NativeKind::ListBox:
      return ROLE_SYSTEM_LIST;
    case NativeKind::Edit:
      return ROLE_SYSTEM_SPINBUTTON;  // the only field is the spin edit's
    case NativeKind::Container:
      return ROLE_SYSTEM_GROUPING;
    case NativeKind::Form:
      break;
  }
  return ROLE_SYSTEM_CLIENT;
}

// The system's own object for a control's client area, with what it cannot know: the name the
// control was given, and, where the system knows the window only as a client area (a system
// without an object for its class), its kind's role and checked state and a menu's current
// item as its value. The spin edit's field is one spin button with the field's value and its
// range as the description; its arrows carry the same name and value (their own position is a
// resting point that means nothing). Everything else is the system's object's answer.
class ControlAccessible final : public IAccessible {
 public:
  ControlAccessible(IAccessible* system, HWND window) : system_(system), window_(window) {}
  ControlAccessible(const ControlAccessible&) = delete;
  ControlAccessible& operator=(const ControlAccessible&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // What else the system's object offers (IEnumVARIANT for its children, IOleWindow) is its.
    return system_->QueryInterface(id, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      system_->Release();
      delete this;
    }
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return system_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return system_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return system_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* wrong) override {
    return system_->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const TWinControl* control = self(child);
    if (control == nullptr) return system_->get_accName(child, name);
    *name = bstrOf(control->Native().accessibleName);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    const HRESULT own = system_->get_accRole(child, role);
    const TWinControl* control = self(child);
    if (control == nullptr || !isField(control)) return own;
    const NativeKind kind = control->Native().kind;
    const bool generic = SUCCEEDED(own) && role->vt == VT_I4 && role->lVal == ROLE_SYSTEM_CLIENT;
    if (kind != NativeKind::Edit && !generic) return own;
    VariantClear(role);
    role->vt = VT_I4;
    role->lVal = roleOf(kind);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const HRESULT own = system_->get_accState(child, state);
    const TWinControl* control = self(child);
    if (control == nullptr || !isField(control) || FAILED(own) || state->vt != VT_I4) return own;
    const NativeKind kind = control->Native().kind;
    if ((kind == NativeKind::CheckBox || kind == NativeKind::RadioButton) &&
        SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED)
      state->lVal |= STATE_SYSTEM_CHECKED;
    return own;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    const TWinControl* control = self(child);
    if (control != nullptr && control->Native().kind == NativeKind::Edit) {
      *value = bstrOf(textOf(control->Native().hwnd));
      return S_OK;
    }
    const HRESULT own = system_->get_accValue(child, value);
    if (control != nullptr && control->Native().kind == NativeKind::ComboBox && own != S_OK) {
      if (SUCCEEDED(own)) SysFreeString(*value);
      *value = bstrOf(textOf(window_));  // a drop-down list's text is its current item
      return S_OK;
    }
    return own;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    const TWinControl* control = self(child);
    if (control == nullptr || control->Native().kind != NativeKind::Edit)
      return system_->get_accDescription(child, description);
    const auto* spin = static_cast<const TSpinEdit*>(control);
    *description =
        bstrOf(std::to_wstring(spin->MinValue()) + L" to " + std::to_wstring(spin->MaxValue()));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return system_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return system_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return system_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return system_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return system_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return system_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return system_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return system_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return system_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return system_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return system_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return system_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return system_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return system_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return system_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return system_->put_accValue(child, value);
  }

 private:
  ~ControlAccessible() = default;
  // The control, when the question is about the window itself and the control still has it: a
  // screen reader may keep the object after the window is gone, and then gets the system's
  // object's answers alone.
  const TWinControl* self(const VARIANT& child) const {
    return isSelf(child) ? win32::controlAt(window_) : nullptr;
  }
  // The control's own window, not the spin edit's arrows.
  bool isField(const TWinControl* control) const { return window_ == control->Native().hwnd; }

  LONG references_ = 1;
  IAccessible* system_;
  HWND window_;
};

}  // namespace

namespace win32 {

LRESULT accessibleObject(HWND window, const TWinControl* control, WPARAM flags) {
  if (control->Native().accessibleName.empty()) return 0;
  // The object is handed over through COM: the window's thread takes part in it from the first
  // question on, for as long as it runs.
  static thread_local const HRESULT apartment =
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  (void)apartment;
  IAccessible* system = nullptr;
  if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&system))))
    return 0;
  auto* object = new ControlAccessible(system, window);
  const LRESULT result = LresultFromObject(__uuidof(IAccessible), flags, object);
  object->Release();
  return result < 0 ? 0 : result;
}

bool isClientObjectQuery(LPARAM objectId) {
  return static_cast<LONG>(static_cast<DWORD>(objectId)) == OBJID_CLIENT;
}

}  // namespace win32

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
