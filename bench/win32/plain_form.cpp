// SPDX-License-Identifier: MIT
// The baseline for quorvane.exe's start-up: the same window with the same controls, places,
// fonts and list contents, made with plain Win32 calls and no class library; its menus filled
// by the same name list loader when the window is first activated. Built like quorvane.exe
// (statically, with the same manifest), for timing beside it.
//   plain_form.exe [NAME_LISTS_FOLDER]

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <array>
#include <filesystem>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/name_list_loader.h"
#include "catalogue/presets.h"

namespace {

// Builds the window from Win32 controls and runs its message loop. wmain registers the two window
// classes, reads the screen's dpi before anything is scaled with it, and creates each container
// before the controls inside it. The handles it leaves in menus, techList and firstSlot are the
// ones Target fills. formProc starts that filling on the first activation, so the controls must
// all exist before the form is shown.
int dpi = 96;
// Scales a length given for 96 dpi, rounding to the nearest pixel: at 120 dpi, 73 becomes 91 (from
// 91.25).
int at(int pixels) {
  return MulDiv(pixels, dpi, 96);
}

HINSTANCE instance() {
  return GetModuleHandleW(nullptr);
}

// Position and size are unscaled 96 dpi pixels within the parent's client area; at() is applied
// here, so a caller that scaled them too would scale twice. The control only borrows the font.
HWND make(const wchar_t* windowClass, const wchar_t* text, DWORD style, HWND parent, int left,
          int top, int width, int height, HFONT font, DWORD extendedStyle = 0) {
  HWND window =
      CreateWindowExW(extendedStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, at(left),
                      at(top), at(width), at(height), parent, nullptr, instance(), nullptr);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return window;
}

LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    // The edge style is read from the window's user data, which wmain sets after creating each
    // panel and before the form is shown.
    DrawEdge(context, &area, static_cast<UINT>(GetWindowLongPtrW(window, GWLP_USERDATA)), BF_RECT);
    EndPaint(window, &paint);
    return 0;
  }
  // Controls notify their direct parent, so a panel passes these messages up to its own parent and
  // returns that answer.
  if (message == WM_COMMAND || message == WM_NOTIFY)
    return SendMessageW(GetParent(window), message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

std::array<HWND, 9> menus{};  // by area, 1 to 8
HWND techList = nullptr;
HWND firstSlot = nullptr;
std::filesystem::path namesFolder;
bool activated = false;

// Starts with one wide character per byte, then shrinks to the count the conversion returns. Empty
// text gives an empty string.
std::wstring wide(const std::string& text) {
  std::wstring result(text.size(), L'\0');
  result.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(),
                          static_cast<int>(result.size()))));
  return result;
}

struct Target final : quorvane::catalogue::LoaderTarget {
  void appendTechLine(const std::string& line) override {
    // The temporary wide string lives until the end of this statement, and SendMessageW returns
    // only once the message is handled, so the pointer stays valid long enough.
    SendMessageW(techList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(line).c_str()));
  }
  void appendAreaItem(int area, const std::string& name) override {
    SendMessageW(menus[static_cast<std::size_t>(area)], CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(wide(name).c_str()));
  }
  // The index counts items in the order they were appended, since the menus are created without
  // CBS_SORT.
  void selectAreaItem(int area, int index) override {
    SendMessageW(menus[static_cast<std::size_t>(area)], CB_SETCURSEL, static_cast<WPARAM>(index),
                 0);
  }
  // The slot number is ignored: the first slot's button is checked whichever one is asked for.
  void selectSaveSlot(int) override { SendMessageW(firstSlot, BM_SETCHECK, BST_CHECKED, 0); }
};

quorvane::catalogue::Catalogue catalogue;

LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_ACTIVATE also arrives when the form loses activation and each time it regains it; only the
  // first gain loads the names.
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && !activated) {
    // Set before loading, because the message box below takes the activation away and gives it
    // back, which would otherwise start a second load.
    activated = true;
    Target target;
    try {
      quorvane::catalogue::loadNameLists(catalogue, target, quorvane::catalogue::kAverageRow,
                                         namesFolder);
    } catch (const std::exception& failure) {
      MessageBoxW(window, wide(failure.what()).c_str(), L"Plain form", MB_OK | MB_ICONSTOP);
    }
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

ATOM registerClass(const wchar_t* name, WNDPROC procedure, HICON icon) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance();
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  // A window class takes a system colour in place of a brush as its index plus one, so that zero
  // can still mean no brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  return RegisterClassW(&windowClass);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  namesFolder = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path();
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&classes);
  registerClass(L"PlainForm", formProc, LoadIconW(instance(), L"MAINICON"));
  registerClass(L"PlainPanel", panelProc, nullptr);
  HDC screen = GetDC(nullptr);
  dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT frame{0, 0, at(488), at(192)};
  // Grows the client area outwards by the borders and caption, so left and top become negative;
  // the window's size is therefore right - left and bottom - top.
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND form =
      CreateWindowExW(0, L"PlainForm", L"Quorvane", style, 212, 225, frame.right - frame.left,
                      frame.bottom - frame.top, nullptr, nullptr, instance(), nullptr);
  // A negative height asks for the height of the characters without internal leading, not of the
  // whole cell; at 120 dpi this is -14.
  HFONT font = CreateFontW(-at(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
  HFONT small = CreateFontW(-at(8), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_SWISS, L"Small Fonts");

  // WS_EX_CONTROLPARENT lets IsDialogMessageW step into the panel, and into the groups that carry
  // it, when Tab moves the focus.
  HWND panel1 =
      make(L"PlainPanel", L"", WS_CLIPSIBLINGS, form, 0, 0, 488, 192, font, WS_EX_CONTROLPARENT);
  SetWindowLongPtrW(panel1, GWLP_USERDATA, BDR_SUNKENOUTER);
  make(L"BUTTON", L"Quorvanize", BS_PUSHBUTTON | WS_TABSTOP, panel1, 8, 8, 73, 17, font);
  HWND group1 = make(L"BUTTON", L"Tech Levels", BS_GROUPBOX | WS_CLIPSIBLINGS, panel1, 88, 8, 393,
                     121, font, WS_EX_CONTROLPARENT);
  const wchar_t* presets[] = {L"Maxed Out", L"Custom", L"Advanced", L"Average", L"Pre Warp"};
  // Made from the bottom up: "Maxed Out" at 80, "Pre Warp" at 16. Index 3, "Average", stands at 80
  // - 48 = 32 and starts checked.
  for (int i = 0; i < 5; ++i) {
    HWND radio =
        make(L"BUTTON", presets[i], BS_AUTORADIOBUTTON, group1, 8, 80 - 16 * i, 83, 17, font);
    if (i == 3) SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
  }
  // Row 0 is a filler, so that an area number from 1 to 8 is the index here as it is in menus.
  const int places[9][2] = {{0, 0},    {88, 16},  {88, 40},  {88, 64}, {88, 88},
                            {240, 16}, {240, 40}, {240, 64}, {240, 88}};
  // The order of creation is the order in which Tab visits the menus, so it is not simply 1 to 8.
  for (int area : {1, 5, 6, 2, 3, 7, 8, 4}) {
    menus[static_cast<std::size_t>(area)] =
        make(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, group1, places[area][0],
             places[area][1], 145, 21, font);
  }
  techList = make(L"LISTBOX", L"", LBS_NOINTEGRALHEIGHT | WS_TABSTOP, group1, 8, 96, 73, 17, small,
                  WS_EX_CLIENTEDGE);
  // The list shares its place with the "Change" box made next, so it must be hidden; it still
  // accepts the tech lines.
  ShowWindow(techList, SW_HIDE);
  HWND change =
      make(L"BUTTON", L"Change", BS_AUTOCHECKBOX | WS_TABSTOP, group1, 8, 96, 73, 17, font);
  SendMessageW(change, BM_SETCHECK, BST_CHECKED, 0);
  HWND slots = make(L"BUTTON", L"Saved game selection", BS_GROUPBOX | WS_CLIPSIBLINGS, panel1, 88,
                    136, 393, 49, font, WS_EX_CONTROLPARENT);
  const wchar_t* slotNames[] = {L"Slot 1", L"Slot 2", L"Slot 3", L"Slot 4", L"Slot 5",
                                L"Slot 6", L"Slot 7", L"Slot 8", L"Slot 9", L"Auto Save"};
  for (int i = 0; i < 10; ++i) {
    // Two slots to a column: "Auto Save", index 9, lands at 8 + 77 * 4 = 316 and 15 + 15 = 30.
    HWND radio = make(L"BUTTON", slotNames[i], BS_AUTORADIOBUTTON, slots, 8 + 77 * (i / 2),
                      15 + 15 * (i % 2), 77, 15, font);
    if (i == 0) firstSlot = radio;
  }
  HWND cash = make(L"BUTTON", L"Cash", BS_GROUPBOX | WS_CLIPSIBLINGS, panel1, 8, 120, 73, 65, font,
                   WS_EX_CONTROLPARENT);
  // The arrows take their place at the field's right edge, inside its bounds.
  HWND field = make(L"EDIT", L"100", ES_AUTOHSCROLL | WS_TABSTOP, cash, 8, 35, 57, 22, font,
                    WS_EX_CLIENTEDGE);
  HWND arrows = make(UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT, cash, 0, 0, 0, 0, font);
  // This places and sizes the arrows, so the zeros they were created with do not matter; the field
  // is narrowed to make room.
  SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(field), 0);
  make(L"BUTTON", L"Change", BS_AUTOCHECKBOX | WS_TABSTOP, cash, 8, 16, 57, 17, font);
  HWND panel2 = make(L"PlainPanel", L"", 0, panel1, 8, 32, 73, 81, font);
  SetWindowLongPtrW(panel2, GWLP_USERDATA, EDGE_SUNKEN);

  // Activation is sent to formProc directly, not queued, so the names are normally loaded within
  // this call, before the message loop starts.
  ShowWindow(form, SW_SHOWNORMAL);
  SetForegroundWindow(form);
  UpdateWindow(form);
  MSG message;
  // GetMessageW returns 0 for the quit message and -1 on an error; the comparison ends the loop on
  // both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // A message handled here, such as a Tab key, has already been dispatched and must not be
    // dispatched again.
    if (IsDialogMessageW(form, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
