// SPDX-License-Identifier: MIT
// Forms and the application on the system's own windows: the top-level window with its
// activation, the message loop, the failure boxes (MessageBoxW), the end of a session, and the
// program's start.

#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <shlobj.h>

#include <stdexcept>
#include <vector>

#include "vcl/backend_access.h"
#include "vcl/forms.h"
#include "vcl/win32/native.h"

namespace quorvane::vcl {

using win32::cp1252Of;
using win32::handleOf;
using win32::scaled;
using win32::wideOf;

// ---------------------------------------------------------------------------------------------
// Start-up

std::shared_ptr<void> InitializePlatform(int&, char**) {
  // The window scales itself by the screen's resolution; the system need not stretch it.
  SetProcessDPIAware();
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&classes);
  return nullptr;
}

std::filesystem::path TApplication::ExeName() {
  return std::filesystem::path(win32::moduleFileName());
}

namespace {
int CALLBACK startFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0)
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}
}  // namespace

std::optional<std::filesystem::path> SelectDirectory(const std::string& caption,
                                                     const std::filesystem::path& start) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::wstring title = wideOf(caption);
  const std::wstring from = start.wstring();
  BROWSEINFOW browse{};
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = startFolder;
  browse.lParam = from.empty() ? 0 : reinterpret_cast<LPARAM>(from.c_str());
  std::optional<std::filesystem::path> chosen;
  if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&browse)) {
    wchar_t path[MAX_PATH] = L"";
    if (SHGetPathFromIDListW(list, path)) chosen = std::filesystem::path(path);
    CoTaskMemFree(list);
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
  explicit FormPart(HWND window) : NativeControl(window, NativeKind::Form) {}
  HWND lastFocus = nullptr;    // the control that had the focus when the window was left
  bool quitOnDestroy = false;  // the main window of a running loop
};

FormPart& formPartOf(const TForm* form) {
  return static_cast<FormPart&>(form->Native());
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
      RemovePropW(window, win32::kControlProperty);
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

}  // namespace

TForm::TForm() : TWinControl(nullptr, nullptr) {
  form_ = this;
  HWND window = CreateWindowExW(0, formClass(), L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) throw std::runtime_error("Error creating window");
  SetNative(NativeControlPtr(new FormPart(window)));
  SetPropW(window, win32::kControlProperty, static_cast<TWinControl*>(this));
}

TForm::~TForm() {
  HWND window = Native().hwnd;
  // The windows go before the controls that wrap them.
  if (IsWindow(window)) {
    formPartOf(this).quitOnDestroy = false;
    DestroyWindow(window);
  }
}

std::string TForm::Caption() const {
  return cp1252Of(win32::textOf(handleOf(this)));
}

void TForm::SetCaption(const std::string& caption) {
  SetWindowTextW(handleOf(this), wideOf(caption).c_str());
}

void TForm::SetPosition(int left, int top) {
  SetWindowPos(handleOf(this), nullptr, left, top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetClientSize(int width, int height) {
  width_ = width;
  height_ = height;
  RECT frame{0, 0, scaled(width), scaled(height)};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, 0);
  SetWindowPos(handleOf(this), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
  HWND window = handleOf(this);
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
