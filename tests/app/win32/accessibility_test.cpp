// SPDX-License-Identifier: MIT
// quorvane.exe's window as a screen reader reads it on Windows: the real program, started in a
// game folder of the test's own, its accessibility tree read from this other process through
// MSAA (oleacc), as screen readers and UI Automation's bridge read it, printed, and checked:
// the names, the roles the window gives, and the order the controls stand in on the screen.
// Then the window is driven (the "Maxed Out" preset clicked, the cash typed over) and the tree
// read and printed again. Every wait is for a state, for as long as the program runs.

#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/win32_input.h"
#include "ui/window_cases.h"

namespace quorvane::app {
namespace {

using testing::makeSave;
using testing::TempDir;
using testing::writeBytes;

// One object of the tree: what a screen reader says of it.
struct Node {
  int depth = 0;
  std::wstring role;
  std::wstring name;
  std::wstring value;
  std::wstring description;
  bool checked = false;
  HWND window = nullptr;
  std::wstring windowClass;
};

std::wstring textOf(BSTR text) {
  std::wstring result = text != nullptr ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  return result;
}

std::wstring roleText(DWORD role) {
  wchar_t text[64] = L"";
  GetRoleTextW(role, text, 64);
  return text;
}

// A window's own object (OBJID_WINDOW) stands for its frame; what a screen reader reads of a
// control is its client area's object, which is where the walk goes on.
IAccessible* clientObject(IAccessible* object) {
  HWND window = nullptr;
  if (FAILED(WindowFromAccessibleObject(object, &window)) || window == nullptr) return nullptr;
  IAccessible* client = nullptr;
  AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                             reinterpret_cast<void**>(&client));
  return client;
}

// The visible objects below `object`, in the order MSAA gives its children.
void walk(IAccessible* object, int depth, std::vector<Node>& tree) {
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT state;
  VariantInit(&state);
  object->get_accState(self, &state);
  if (state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_INVISIBLE) != 0) return;
  Node node;
  node.depth = depth;
  VARIANT role;
  VariantInit(&role);
  object->get_accRole(self, &role);
  node.role = role.vt == VT_I4 ? roleText(static_cast<DWORD>(role.lVal)) : L"?";
  BSTR text = nullptr;
  if (object->get_accName(self, &text) == S_OK) node.name = textOf(text);
  text = nullptr;
  if (object->get_accValue(self, &text) == S_OK) node.value = textOf(text);
  text = nullptr;
  if (object->get_accDescription(self, &text) == S_OK) node.description = textOf(text);
  node.checked = state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_CHECKED) != 0;
  WindowFromAccessibleObject(object, &node.window);
  wchar_t windowClass[64] = L"";
  if (node.window != nullptr) GetClassNameW(node.window, windowClass, 64);
  node.windowClass = windowClass;
  tree.push_back(node);

  long count = 0;
  if (FAILED(object->get_accChildCount(&count)) || count <= 0) return;
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  long got = 0;
  if (FAILED(AccessibleChildren(object, 0, count, children.data(), &got))) return;
  for (long i = 0; i < got; ++i) {
    VARIANT& child = children[static_cast<std::size_t>(i)];
    IAccessible* childObject = nullptr;
    if (child.vt == VT_DISPATCH && child.pdispVal != nullptr)
      child.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&childObject));
    if (childObject != nullptr) {
      if (IAccessible* client = clientObject(childObject)) {
        walk(client, depth + 1, tree);
        client->Release();
      }
      childObject->Release();
    }
    VariantClear(&child);
  }
}

std::vector<Node> treeOf(HWND window) {
  std::vector<Node> tree;
  IAccessible* client = nullptr;
  if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                           __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&client)))) {
    walk(client, 0, tree);
    client->Release();
  }
  return tree;
}

std::string utf8(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  std::string bytes(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size,
                                                                 nullptr, 0, nullptr, nullptr)),
                    '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), static_cast<int>(bytes.size()),
                      nullptr, nullptr);
  return bytes;
}

void print(const std::vector<Node>& tree, const char* title) {
  std::printf("--- %s\n", title);
  for (const Node& node : tree) {
    std::string line = std::string(static_cast<std::size_t>(node.depth) * 2, ' ') +
                       utf8(node.role) + " '" + utf8(node.name) + "'";
    if (!node.value.empty()) line += " value '" + utf8(node.value) + "'";
    if (!node.description.empty()) line += " (" + utf8(node.description) + ")";
    if (node.checked) line += " checked";
    std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
}

std::vector<const Node*> withRole(const std::vector<Node>& tree, DWORD role) {
  const std::wstring text = roleText(role);
  std::vector<const Node*> found;
  for (const Node& node : tree) {
    if (node.role == text) found.push_back(&node);
  }
  return found;
}

// The names of the objects named one of `names`, in the tree's order.
std::vector<std::wstring> inOrder(const std::vector<Node>& tree,
                                  const std::vector<std::wstring>& names) {
  std::vector<std::wstring> found;
  for (const Node& node : tree) {
    if (std::find(names.begin(), names.end(), node.name) != names.end()) found.push_back(node.name);
  }
  return found;
}

struct FindWindowOf {
  DWORD process;
  HWND found = nullptr;
};

BOOL CALLBACK visibleWindowOf(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<FindWindowOf*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t caption[16] = L"";
  GetWindowTextW(window, caption, 16);
  if (owner == search->process && IsWindowVisible(window) && std::wstring(caption) == L"Quorvane") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

class QuorvaneAccessibilityTest : public ::testing::Test {
 protected:
  QuorvaneAccessibilityTest() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::filesystem::create_directory(game_);
    ui::cases::writeNameLists(game_ / "quorvane");
    for (int slot = 1; slot <= 10; ++slot)
      writeBytes(game_ / ("save" + std::to_string(slot) + ".gam"), makeSave(3, 2));
  }
  ~QuorvaneAccessibilityTest() override {
    if (process_.hProcess != nullptr) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, INFINITE);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    CoUninitialize();
  }

  // Starts the program from the game's tool folder, as a Start menu entry does, and waits
  // until its window shows with the menus filled.
  HWND start() {
    std::wstring commandLine = L"\"" + std::filesystem::path(QUORVANE_PROGRAM).wstring() + L"\"";
    const std::wstring folder = (game_ / "quorvane").wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    EXPECT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.c_str(), &startup, &process_));
    FindWindowOf search{process_.dwProcessId};
    while (search.found == nullptr || !menusFilled(search.found)) {
      if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) {
        ADD_FAILURE() << "quorvane.exe ended before its window showed";
        return nullptr;
      }
      if (search.found == nullptr) EnumWindows(visibleWindowOf, reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
  }

  // Closes the window as its close box does and returns the program's exit status.
  DWORD close(HWND window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(process_.hProcess, INFINITE);
    DWORD status = 259;
    GetExitCodeProcess(process_.hProcess, &status);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
    return status;
  }

  // Whether the window's menus show their items: its activation has loaded the name lists.
  // (GetWindowText does not ask another program's window for its text: the message does.)
  static bool menusFilled(HWND window) {
    std::vector<HWND> menus;
    EnumChildWindows(window, menuOf, reinterpret_cast<LPARAM>(&menus));
    return !menus.empty() && std::all_of(menus.begin(), menus.end(), [](HWND menu) {
      return SendMessageW(menu, WM_GETTEXTLENGTH, 0, 0) > 0;
    });
  }
  static BOOL CALLBACK menuOf(HWND window, LPARAM menus) {
    wchar_t windowClass[16] = L"";
    GetClassNameW(window, windowClass, 16);
    if (std::wstring(windowClass) == L"ComboBox")
      reinterpret_cast<std::vector<HWND>*>(menus)->push_back(window);
    return TRUE;
  }

  TempDir folder_;
  std::filesystem::path game_ = folder_ / "game";
  PROCESS_INFORMATION process_{};
};

// The menus' current items, in the tree's order.
std::vector<std::wstring> menuValues(const std::vector<Node>& tree) {
  std::vector<std::wstring> values;
  for (const Node* menu : withRole(tree, ROLE_SYSTEM_COMBOBOX)) values.push_back(menu->value);
  return values;
}

TEST_F(QuorvaneAccessibilityTest, AScreenReaderTellsEveryControlApartInScreenOrder) {
  HWND window = start();
  ASSERT_NE(window, nullptr);
  const std::vector<Node> tree = treeOf(window);
  print(tree, "as started");

  // Each area menu is named for its area, with its current item as its value.
  std::vector<std::wstring> menus;
  for (const Node* menu : withRole(tree, ROLE_SYSTEM_COMBOBOX)) {
    menus.push_back(menu->name);
    EXPECT_EQ(menu->value.rfind(L"Field ", 0), 0U) << utf8(menu->name);
  }
  std::vector<std::wstring> areas;
  for (int area = 1; area <= 8; ++area) areas.push_back(L"Tech area " + std::to_wstring(area));
  EXPECT_EQ(menus, areas);

  // The controls come as they stand on the screen, column by column, top to bottom.
  const std::vector<std::wstring> presets{L"Pre Warp", L"Average", L"Advanced", L"Custom",
                                          L"Maxed Out"};
  EXPECT_EQ(inOrder(tree, presets), presets);
  std::vector<std::wstring> slots;
  for (int slot = 1; slot <= 9; ++slot) slots.push_back(L"Slot " + std::to_wstring(slot));
  slots.push_back(L"Auto Save");
  EXPECT_EQ(inOrder(tree, slots), slots);
  std::vector<std::wstring> columns{L"Quorvanize", L"Change cash", L"Tech Levels",
                                    L"Pre Warp",   L"Maxed Out",   L"Change tech levels"};
  columns.insert(columns.end(), areas.begin(), areas.end());
  columns.push_back(L"Saved game selection");
  columns.push_back(L"Slot 1");
  EXPECT_EQ(inOrder(tree, columns), columns);

  // The two "Change" boxes are told apart; the tech levels' box is checked, as designed.
  std::vector<std::wstring> boxes;
  for (const Node* box : withRole(tree, ROLE_SYSTEM_CHECKBUTTON)) {
    boxes.push_back(box->name);
    EXPECT_EQ(box->checked, box->name == L"Change tech levels") << utf8(box->name);
  }
  EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Change cash", L"Change tech levels"}));

  // The cash field is one spin button "Cash" with its value and range.
  const std::vector<const Node*> spins = withRole(tree, ROLE_SYSTEM_SPINBUTTON);
  ASSERT_GE(spins.size(), 1U);
  EXPECT_EQ(spins[0]->name, L"Cash");
  EXPECT_EQ(spins[0]->value, L"100");
  EXPECT_EQ(spins[0]->description, L"0 to 64000");
  // Its arrows, whatever role the system gives them, are the cash's, with its value (not their
  // own resting position).
  for (const Node& node : tree) {
    if (node.windowClass == UPDOWN_CLASSW) {
      EXPECT_EQ(node.name, L"Cash");
      EXPECT_EQ(node.value, L"100");
    }
  }

  // Driven: the preset clicked, the cash typed over; the names stay, the values follow.
  HWND maxedOut = nullptr;
  HWND cash = nullptr;
  for (const Node& node : tree) {
    if (node.name == L"Maxed Out") maxedOut = node.window;
    if (!spins.empty() && node.window == spins[0]->window) cash = node.window;
  }
  ASSERT_NE(maxedOut, nullptr);
  ASSERT_NE(cash, nullptr);
  SendMessageW(maxedOut, BM_CLICK, 0, 0);
  SendMessageW(cash, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"6400"));
  const std::vector<Node> after = treeOf(window);
  print(after, "after clicking Maxed Out and typing 6400 as the cash");
  std::vector<std::wstring> afterMenus;
  for (const Node* menu : withRole(after, ROLE_SYSTEM_COMBOBOX)) afterMenus.push_back(menu->name);
  EXPECT_EQ(afterMenus, areas);
  EXPECT_NE(menuValues(after), menuValues(tree));
  const std::vector<const Node*> afterSpins = withRole(after, ROLE_SYSTEM_SPINBUTTON);
  ASSERT_GE(afterSpins.size(), 1U);
  EXPECT_EQ(afterSpins[0]->value, L"6400");

  EXPECT_EQ(close(window), 0U);
}

// The object a focus event names, as a screen reader hears of it: its name and role.
struct Focused {
  std::wstring name;
  std::wstring role;
  std::wstring value;
};
std::vector<Focused> focusEvents;

void CALLBACK onFocus(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
  IAccessible* accessible = nullptr;
  VARIANT self;
  VariantInit(&self);
  if (FAILED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object),
                                       static_cast<DWORD>(child), &accessible, &self)) ||
      accessible == nullptr)
    return;
  Focused focused;
  BSTR text = nullptr;
  if (accessible->get_accName(self, &text) == S_OK) focused.name = textOf(text);
  text = nullptr;
  if (accessible->get_accValue(self, &text) == S_OK) focused.value = textOf(text);
  VARIANT role;
  VariantInit(&role);
  accessible->get_accRole(self, &role);
  if (role.vt == VT_I4) focused.role = roleText(static_cast<DWORD>(role.lVal));
  accessible->Release();
  focusEvents.push_back(focused);
}

// Tab by Tab, the system tells a screen reader where the focus went: each control by its name
// and role, as the focus reaches it, in the window's Tab order.
TEST_F(QuorvaneAccessibilityTest, EachTabTellsTheControlTheFocusReaches) {
  HWND window = start();
  ASSERT_NE(window, nullptr);
  DWORD thread = GetWindowThreadProcessId(window, nullptr);
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, onFocus,
                                       process_.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  SetForegroundWindow(window);
  auto focusWindow = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
  };
  while (focusWindow() == nullptr || GetForegroundWindow() != window) {
    if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) FAIL() << "the program ended";
  }
  struct Stop {
    const wchar_t* name;
    DWORD role;
  };
  std::vector<Stop> stops{{L"Average", ROLE_SYSTEM_RADIOBUTTON}};
  static const wchar_t* const areas[] = {L"Tech area 1", L"Tech area 5", L"Tech area 6",
                                         L"Tech area 2", L"Tech area 3", L"Tech area 7",
                                         L"Tech area 8", L"Tech area 4"};
  for (const wchar_t* area : areas) stops.push_back({area, ROLE_SYSTEM_COMBOBOX});
  stops.push_back({L"Change tech levels", ROLE_SYSTEM_CHECKBUTTON});
  stops.push_back({L"Slot 1", ROLE_SYSTEM_RADIOBUTTON});
  stops.push_back({L"Cash", ROLE_SYSTEM_SPINBUTTON});
  stops.push_back({L"Change cash", ROLE_SYSTEM_CHECKBUTTON});
  stops.push_back({L"Quorvanize", ROLE_SYSTEM_PUSHBUTTON});
  for (const Stop& stop : stops) {
    focusEvents.clear();
    const HWND before = focusWindow();
    std::vector<INPUT> tab{testing::input::keyInput(VK_TAB, false),
                           testing::input::keyInput(VK_TAB, true)};
    SendInput(static_cast<UINT>(tab.size()), tab.data(), sizeof(INPUT));
    // Waited for: the focus moved, and the system told it (the events come as messages).
    while (focusWindow() == before || focusEvents.empty()) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      if (WaitForSingleObject(process_.hProcess, 10) == WAIT_OBJECT_0)
        FAIL() << "the program ended";
    }
    const Focused& told = focusEvents.back();
    std::printf("Tab: %s %s '%s'\n", utf8(told.role).c_str(), utf8(told.name).c_str(),
                utf8(told.value).c_str());
    EXPECT_EQ(told.name, stop.name);
    EXPECT_EQ(told.role, roleText(stop.role)) << utf8(stop.name);
  }
  UnhookWinEvent(hook);
  EXPECT_EQ(close(window), 0U);
}

}  // namespace
}  // namespace quorvane::app
