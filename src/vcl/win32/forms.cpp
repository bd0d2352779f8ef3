// SPDX-License-Identifier: MIT
// Forms and the application on the system's own windows: the top-level window with its
// activation, the message loop, the failure boxes (MessageBoxW), the folder picker and the end
// of a session.

#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "vcl/backend_access.h"
#include "vcl/forms.h"
#include "vcl/win32/native.h"

namespace quorvane::vcl {

using win32::ansiOf;
using win32::handleOf;
using win32::wideOf;

std::filesystem::path TApplication::ExeName() {
  return std::filesystem::path(win32::moduleFileName());
}

namespace {
// A COM object's interface, released when it goes.
template <typename Interface>
struct ComPointer {
  ComPointer() = default;
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  ~ComPointer() {
    if (object != nullptr) object->Release();
  }
  Interface* operator->() const { return object; }
  Interface* object = nullptr;
};
}  // namespace

std::optional<std::filesystem::path> SelectDirectory(const std::string& caption,
                                                     const std::filesystem::path& start) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::optional<std::filesystem::path> chosen;
  {
    ComPointer<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog.object))))
      throw std::runtime_error("The folder dialog cannot be opened");
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(wideOf(caption).c_str());
    ComPointer<IShellItem> folder;
    if (!start.empty() && SUCCEEDED(SHCreateItemFromParsingName(start.wstring().c_str(), nullptr,
                                                                IID_PPV_ARGS(&folder.object))))
      dialog->SetFolder(folder.object);
    // It comes before the window: no window owns it.
    ComPointer<IShellItem> result;
    if (SUCCEEDED(dialog->Show(nullptr)) && SUCCEEDED(dialog->GetResult(&result.object))) {
      wchar_t* path = nullptr;
      if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        chosen = std::filesystem::path(path);
        CoTaskMemFree(path);
      }
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

// ---------------------------------------------------------------------------------------------
// TForm

namespace {

constexpr wchar_t kFormClass[] = L"QuorvaneForm";
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

struct FormPart final : NativeControl {
  FormPart() : NativeControl(nullptr, NativeKind::Form) {}
  HWND lastFocus = nullptr;    // the control that had the focus when the window was left
  bool quitOnDestroy = false;  // the main window of a running loop
  // Where the window is to be made (its caption is `text`), until it is.
  int left = CW_USEDEFAULT;
  int top = CW_USEDEFAULT;
};

FormPart& formPartOf(const TForm* form) {
  return static_cast<FormPart&>(form->Native());
}

// The window's frame grown or shrunk until its client area is `width` by `height`, whatever
// the frame's own parts measure at the window's scale.
void fitClientArea(HWND window, int width, int height) {
  RECT outer, inner;
  GetWindowRect(window, &outer);
  GetClientRect(window, &inner);
  if (inner.right == width && inner.bottom == height) return;
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + width - inner.right,
               outer.bottom - outer.top + height - inner.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool isInside(HWND window, HWND top) {
  return window != nullptr && window != top && IsChild(top, window);
}

// The focus goes back to the control that had it, else to the first tab stop.
void focusWithin(TForm* form) {
  FormPart& part = formPartOf(form);
  if (isInside(part.lastFocus, part.hwnd) && IsWindowVisible(part.lastFocus) &&
      IsWindowEnabled(part.lastFocus)) {
    SetFocus(part.lastFocus);
  } else if (TWinControl* first = form->FirstTabStop()) {
    first->SetFocus();
  }
}

LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = static_cast<TForm*>(win32::controlAt(window));
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  FormPart& part = formPartOf(form);
  LRESULT result = 0;
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
      if (win32::routeNotification(message, wParam, lParam, result)) return result;
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (isInside(focus, window)) part.lastFocus = focus;
        return 0;
      }
      if (HIWORD(wParam) != 0) return 0;  // activated while minimised: nothing has the focus
      focusWithin(form);
      // The first arrival of the focus in the window is its activation.
      Backend::activate(form);
      return 0;
    case WM_SETFOCUS:
      focusWithin(form);
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: everything is scaled anew from the design, and
      // the window takes the place the system suggests with the size of its new scale.
      win32::rescale(form, HIWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      fitClientArea(window, part.scaled(form->Width()), part.scaled(form->Height()));
      return 0;
    }
    case WM_QUERYENDSESSION:
      return TRUE;  // no close query: a log-off or shutdown may go ahead
    case WM_ENDSESSION:
      // The session really ends: the program stops at once.
      if (wParam && Application != nullptr) Application->Terminate();
      return 0;
    case WM_DESTROY:
      if (part.quitOnDestroy) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      win32::unregisterWindow(window);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* formClass() {
  // The program's icon is its resource of the name the platform gives an application's main
  // icon.
  HINSTANCE program = GetModuleHandleW(nullptr);
  HICON icon = LoadIconW(program, L"MAINICON");
  return win32::windowClassOf(kFormClass, formProc,
                              icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION));
}

// The window's frame for a client area of the form's size at its scale.
SIZE frameFor(const TForm* form) {
  const NativeControl& native = form->Native();
  RECT frame{0, 0, native.scaled(form->Width()), native.scaled(form->Height())};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, 0);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

// Stacks the windows below `parent` as they read on the screen, column by column and top to
// bottom within each (the design's columns: the presets from "Pre Warp" down, the slots from
// "Slot 1"), rather than in the order they were made: a screen reader lists a window's children
// in that order (MSAA walks them from the top of their stacking order). The spin edit's arrows
// follow its field. The windows do not overlap, so nothing else changes.
void stackInReadingOrder(const TWinControl* parent) {
  std::vector<TWinControl*> children = parent->TabList();
  std::stable_sort(children.begin(), children.end(), [](TWinControl* a, TWinControl* b) {
    const TRect& first = a->Native().design;
    const TRect& second = b->Native().design;
    return std::pair(first.Left, first.Top) < std::pair(second.Left, second.Top);
  });
  HWND above = nullptr;
  // Only a window out of place is moved: most are made in order, and each move costs a round
  // of messages.
  auto stack = [&above](HWND window) {
    if (GetWindow(window, GW_HWNDPREV) != above)
      SetWindowPos(window, above != nullptr ? above : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above = window;
  };
  for (TWinControl* child : children) {
    stack(handleOf(child));
    if (child->Native().kind == NativeKind::Edit)
      stack(win32::upDownOf(static_cast<TSpinEdit*>(child)));
    stackInReadingOrder(child);
  }
}

}  // namespace

namespace win32 {

void makeFormWindow(TForm* form) {
  FormPart& part = formPartOf(form);
  const SIZE frame = frameFor(form);
  HWND window =
      CreateWindowExW(0, formClass(), part.text.c_str(), kFormStyle, part.left, part.top, frame.cx,
                      frame.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) throw std::runtime_error("Error creating window");
  part.hwnd = window;
  part.text.clear();
  win32::registerWindow(window, form);
  if (part.font != nullptr)
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(part.font), FALSE);
  // Made on a monitor of another scale than the system's: everything made so far is scaled
  // anew, and the frame fitted.
  const int dpi = dpiOf(window);
  if (dpi != part.dpi) rescale(form, dpi);
  fitClientArea(window, part.scaled(form->Width()), part.scaled(form->Height()));
}

}  // namespace win32

TForm::TForm() : TWinControl(nullptr, nullptr) {
  form_ = this;
  SetNative(NativeControlPtr(new FormPart));
  Native().dpi = win32::systemDpi();
}

TForm::~TForm() {
  HWND window = Native().hwnd;
  // The windows go before the controls that wrap them.
  if (window != nullptr && IsWindow(window)) {
    formPartOf(this).quitOnDestroy = false;
    DestroyWindow(window);
  }
}

std::string TForm::Caption() const {
  if (Native().hwnd == nullptr) return ansiOf(Native().text);
  return ansiOf(win32::textOf(Native().hwnd));
}

void TForm::SetCaption(const std::string& caption) {
  if (Native().hwnd == nullptr) {
    Native().text = wideOf(caption);
    return;
  }
  SetWindowTextW(Native().hwnd, wideOf(caption).c_str());
}

void TForm::SetPosition(int left, int top) {
  FormPart& part = formPartOf(this);
  if (part.hwnd == nullptr) {
    part.left = left;
    part.top = top;
    return;
  }
  SetWindowPos(part.hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetClientSize(int width, int height) {
  width_ = width;
  height_ = height;
  const NativeControl& native = Native();
  if (native.hwnd == nullptr) return;  // made at this size
  const SIZE frame = frameFor(this);
  SetWindowPos(native.hwnd, nullptr, 0, 0, frame.cx, frame.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  fitClientArea(native.hwnd, native.scaled(width), native.scaled(height));
}

void TForm::Show() {
  // Every control's window made before the form shows, in the order the controls were made.
  for (const std::unique_ptr<TWinControl>& control : owned_) handleOf(control.get());
  HWND window = handleOf(this);
  stackInReadingOrder(this);
  // All of the window on its screen: the design position where it fits, else the nearest.
  RECT frame;
  GetWindowRect(window, &frame);
  MONITORINFO monitor{sizeof monitor, {}, {}, 0};
  if (GetMonitorInfoW(MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    const TPoint place = placeOnScreen({frame.left, frame.top, frame.right, frame.bottom},
                                       {work.left, work.top, work.right, work.bottom});
    SetWindowPos(window, nullptr, place.X, place.Y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Showing activates the window; the activation gives the focus to the first tab stop.
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  UpdateWindow(window);
}

void TForm::Close() {
  SendMessageW(handleOf(this), WM_CLOSE, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// TApplication

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
}

void TApplication::Run() {
  if (mainForm_) {
    formPartOf(mainForm_.get()).quitOnDestroy = true;
    mainForm_->Show();
  }
  MSG message;
  for (;;) {
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) raise(OnIdle, this);
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (mainForm_ && IsWindow(handleOf(mainForm_.get())))
    formPartOf(mainForm_.get()).quitOnDestroy = false;
}

namespace {
BOOL CALLBACK collectEnabled(HWND window, LPARAM list) {
  if (IsWindowVisible(window) && IsWindowEnabled(window))
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}
}  // namespace

void TApplication::ShowException(const std::exception& failure) {
  if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
  HWND active = GetActiveWindow();
  HWND focus = GetFocus();
  // Modal to the whole program: every visible, enabled window of it is disabled while the box
  // is open, and enabled again afterwards; the active one is active again, with its focus.
  std::vector<HWND> disabled;
  EnumThreadWindows(GetCurrentThreadId(), collectEnabled, reinterpret_cast<LPARAM>(&disabled));
  for (HWND window : disabled) EnableWindow(window, FALSE);
  HWND owner = active != nullptr ? active : mainForm_ ? handleOf(mainForm_.get()) : nullptr;
  MessageBoxW(owner, wideOf(failureBoxText(failure)).c_str(), wideOf(title_.substr(0, 255)).c_str(),
              MB_OK | MB_ICONSTOP);
  for (HWND window : disabled) {
    if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  if (active != nullptr && IsWindow(active)) {
    SetActiveWindow(active);
    if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
  }
}

void TApplication::Terminate() {
  PostQuitMessage(0);
}

void ShowApplicationError(const std::exception& failure) {
  MessageBoxW(nullptr, wideOf(applicationErrorText(failure)).c_str(), L"Application Error",
              MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

}  // namespace quorvane::vcl
