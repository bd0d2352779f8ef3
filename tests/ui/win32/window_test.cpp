// SPDX-License-Identifier: MIT
// The window on the system's own controls, run for real: the program's start-up on a thread of
// its own (its message loop is the real one), driven from the test's thread with the system's
// input (SendInput) at the controls' places on the screen. Every wait is for a state, never
// for a time: after each input the test waits until the window's thread has taken it and its
// queue is empty again.

#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <utility>

#include "app/startup.h"
#include "catalogue/presets.h"
#include "save/save_file.h"
#include "save/save_image.h"
#include "support/test_support.h"
#include "support/win32_input.h"
#include "support/win32_wait.h"
#include "ui/window_cases.h"
#include "vcl/forms.h"
#include "vcl/platform.h"
#include "vcl/win32/native.h"

namespace quorvane::ui {
namespace {

using cases::patched;
using catalogue::kAdvancedRow;
using catalogue::kAverageRow;
using catalogue::kMaxedOutRow;
using catalogue::kPreWarpRow;
using catalogue::PresetRow;
using testing::makeSave;
using testing::readBytes;
using testing::waitUntil;
using testing::writeBytes;
using testing::input::centreOf;
using testing::input::keyInput;
using testing::input::messageOf;
using testing::input::mouseInput;
using testing::input::send;
using testing::input::textOf;
using vcl::win32::handleOf;
using vcl::win32::scaled;

std::atomic<long long> testClock{0};

// A key nothing in the window takes, sent after the input of each step: once the window's
// thread has taken it from its queue, it has served every input sent before it, in order.
constexpr WORD kSentinelKey = VK_F24;
std::atomic<long> sentinelsTaken{0};

LRESULT CALLBACK watchMessages(int code, WPARAM removal, LPARAM data) {
  const auto* message = reinterpret_cast<const MSG*>(data);
  if (code == HC_ACTION && removal == PM_REMOVE && message->message == WM_KEYUP &&
      message->wParam == kSentinelKey) {
    ++sentinelsTaken;
  }
  return CallNextHookEx(nullptr, code, removal, data);
}

class Win32WindowTest : public ::testing::Test {
 protected:
  Win32WindowTest() {
    cases::writeNameLists(tool());
    for (int slot = 1; slot <= 10; ++slot) writeBytes(savePath(slot), makeSave(3, 2));
  }
  ~Win32WindowTest() override { stop(); }

  std::filesystem::path tool() const { return gameDir / "tool"; }
  std::filesystem::path savePath(int slot) const {
    return gameDir / ("save" + std::to_string(slot) + ".gam");
  }
  std::vector<std::uint8_t> save(int slot) const { return readBytes(savePath(slot)); }

  // Starts the program's window on its own thread and waits until it is shown; with
  // `untilIdle`, also until its activation is over and its loop waits for input.
  void start(bool untilIdle = true) {
    vcl::setBeepHandler([this] { ++beeps; });
    form_ = nullptr;
    idle_ = 0;
    finished_ = false;
    ui_ = std::thread([this] {
      uiThread_ = GetCurrentThreadId();
      status_ = app::runApplication([this] {
        auto made = std::make_unique<TForm1>(tool());
        vcl::Application->OnIdle = [this](vcl::TObject*) { ++idle_; };
        form_ = made.get();
        return made;
      });
      finished_ = true;
    });
    waitUntil([&] { return form_ != nullptr && IsWindowVisible(window()); });
    // Every message the window's thread takes from its queue, in its own loop or a box's,
    // passes the watch.
    watch_ = SetWindowsHookExW(WH_GETMESSAGE, watchMessages, nullptr, uiThread_);
    ASSERT_NE(watch_, nullptr);
    waitUntil([&] { return foregroundIsOurs(); });
    if (untilIdle) {
      waitUntil([&] { return idle_ > 0; });
    }
  }
  // Ends the program if it still runs and returns its exit status.
  int stop() {
    if (ui_.joinable()) {
      if (!finished_ && form_ != nullptr) PostMessageW(window(), WM_CLOSE, 0, 0);
      ui_.join();
    }
    if (watch_ != nullptr) UnhookWindowsHookEx(watch_);
    watch_ = nullptr;
    vcl::setBeepHandler(nullptr);
    return status_;
  }

  TForm1& form() const { return *form_; }
  HWND window() const { return handleOf(form_.load()); }

  // Waits until the window's thread has served the input sent before this call.
  void settle() {
    const long before = sentinelsTaken;
    send({keyInput(kSentinelKey, false), keyInput(kSentinelKey, true)});
    waitUntil([&] { return sentinelsTaken > before || finished_; });
  }
  bool foregroundIsOurs() const {
    return GetWindowThreadProcessId(GetForegroundWindow(), nullptr) == uiThread_;
  }

  // `key` pressed and released with `held` down.
  void press(WORD key, std::vector<WORD> held = {}) {
    std::vector<INPUT> inputs;
    for (WORD h : held) inputs.push_back(keyInput(h, false));
    inputs.push_back(keyInput(key, false));
    inputs.push_back(keyInput(key, true));
    for (auto h = held.rbegin(); h != held.rend(); ++h) inputs.push_back(keyInput(*h, true));
    send(inputs);
    settle();
  }
  void type(const std::string& text) {
    std::vector<INPUT> inputs;
    for (const char c : text) {
      for (const bool up : {false, true}) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = static_cast<WORD>(static_cast<unsigned char>(c));
        input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
        inputs.push_back(input);
      }
    }
    if (!inputs.empty()) send(inputs);
    settle();
  }
  void clickAt(POINT where, bool andSettle = true) {
    send({mouseInput(0, where), mouseInput(MOUSEEVENTF_LEFTDOWN, where),
          mouseInput(MOUSEEVENTF_LEFTUP, where)});
    if (andSettle) settle();
  }
  void click(const vcl::TWinControl* control) { clickAt(centreOf(handleOf(control))); }
  // The upper or lower half of the cash editor's arrows.
  POINT arrowOf(bool up) const {
    return testing::input::arrowOf(vcl::win32::upDownOf(form().SpinEdit1), up);
  }
  // Opens the menu's list with the mouse and returns the list's window.
  HWND openList(vcl::TComboBox* menu) {
    click(menu);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(handleOf(menu), &info)) return nullptr;
    waitUntil([&] { return IsWindowVisible(info.hwndList) != FALSE; });
    return info.hwndList;
  }
  // The middle of item `index` of an open list, on the screen.
  static POINT itemCentre(HWND list, int index) {
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &centre);
    return centre;
  }
  // Opens the menu's list with the mouse and clicks item `index` in it.
  void chooseItem(vcl::TComboBox* menu, int index) {
    HWND list = openList(menu);
    ASSERT_NE(list, nullptr);
    clickAt(itemCentre(list, index));
    waitUntil([&] { return !IsWindowVisible(list); });
  }
  // Puts `text` in the cash field as the user does: click, select all, type over it.
  void replaceCash(const std::string& text) {
    click(form().SpinEdit1);
    press(VK_END);
    // Deleted key by key: a key held with another (Shift+Home) may meet the display's own
    // report of the keyboard, which knows nothing of the held key.
    for (std::size_t n = form().SpinEdit1->Text().size(); n > 0; --n) press(VK_BACK);
    type(text);
  }

  // What the window shows, read through the system, as a screen reader would.
  static bool checked(const vcl::TWinControl* control) {
    return SendMessageW(handleOf(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  std::string checkedPreset() const {
    std::string caption;
    for (vcl::TRadioButton* radio : {form().RadioButton1, form().RadioButton2, form().RadioButton3,
                                     form().RadioButton4, form().RadioButton5}) {
      if (checked(radio)) caption += radio->Caption();
    }
    return caption;
  }
  int chosenSlot() const {
    int slot = -1;
    for (int i = 0; i < 10; ++i) {
      if (checked(form().RadioGroup1->ItemButton(i))) slot = slot < 0 ? i : -2;
    }
    return slot;
  }
  PresetRow levels() const {
    PresetRow row{};
    for (int area = 1; area <= 8; ++area) row[area - 1] = form().AreaMenu(area)->ItemIndex();
    return row;
  }
  std::string focusedName() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(uiThread_, &info)) return "?";
    for (const auto& [control, name] : cases::namedControls(form())) {
      if (handleOf(control) == info.hwndFocus) return name;
    }
    return "?";
  }
  // The message box the window's thread shows, if any.
  HWND messageBox() const {
    HWND found = nullptr;
    EnumThreadWindows(
        uiThread_,
        [](HWND candidate, LPARAM result) -> BOOL {
          wchar_t name[16] = L"";
          GetClassNameW(candidate, name, 16);
          if (std::wstring(name) != L"#32770" || !IsWindowVisible(candidate)) return TRUE;
          *reinterpret_cast<HWND*>(result) = candidate;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

  testing::TempDir game;
  std::filesystem::path gameDir = game.path();
  std::atomic<int> beeps{0};

 private:
  std::thread ui_;
  std::atomic<DWORD> uiThread_{0};
  std::atomic<TForm1*> form_{nullptr};
  std::atomic<long> idle_{0};
  HHOOK watch_ = nullptr;
  std::atomic<bool> finished_{false};
  int status_ = -1;
};

TEST_F(Win32WindowTest, EnterOrSpaceRightAfterStartPatchesSlotOneWithAverage) {
  for (const WORD key : {VK_RETURN, VK_SPACE}) {
    SCOPED_TRACE(key);
    writeBytes(savePath(1), makeSave(3, 2));
    start();
    EXPECT_EQ(focusedName(), "Button1");
    EXPECT_EQ(levels(), kAverageRow);
    EXPECT_EQ(chosenSlot(), 0);
    press(key);
    EXPECT_EQ(save(1), patched(makeSave(3, 2), kAverageRow, false, 0));
    EXPECT_EQ(save(2), makeSave(3, 2));
    EXPECT_EQ(stop(), 0);
  }
}

// Where a window stands in `parent`'s client area: left, top, width, height.
std::vector<long> placeIn(HWND window, const vcl::TWinControl* parent) {
  RECT r;
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, handleOf(parent), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
std::vector<long> placeIn(const vcl::TWinControl* control, const vcl::TWinControl* parent) {
  return placeIn(handleOf(control), parent);
}

TEST_F(Win32WindowTest, ControlsStandAtTheDesignsPlaces) {
  start();
  const auto design = [](int left, int top, int width, int height) {
    return std::vector<long>{scaled(left), scaled(top), scaled(width), scaled(height)};
  };
  EXPECT_EQ(placeIn(form().Button1, form().Panel1), design(8, 8, 73, 17));
  EXPECT_EQ(placeIn(form().GroupBox1, form().Panel1), design(88, 8, 393, 121));
  EXPECT_EQ(placeIn(form().RadioButton5, form().GroupBox1), design(8, 80, 83, 17));
  EXPECT_EQ(placeIn(form().GroupBox2, form().Panel1), design(8, 120, 73, 65));
  RECT client;
  GetClientRect(window(), &client);
  EXPECT_EQ(client.right, scaled(488));
  EXPECT_EQ(client.bottom, scaled(192));
  // A fixed frame with a minimise box and no maximise box.
  const LONG_PTR style = GetWindowLongPtrW(window(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_EQ(textOf(window()), L"Quorvane");
  // Every area's levels show in the open list without scrolling.
  EXPECT_EQ(form().ComboBox1->Items()->Count(), 13);
  EXPECT_EQ(form().ComboBox1->DropDownCount(), 13);
}

// The system tells a window moved to a monitor of another scale with WM_DPICHANGED: the
// controls, their fonts (the cash field's arrows too) and the client area are the design's
// 96-dpi values at the new scale, and at the old one again when it comes back.
TEST_F(Win32WindowTest, AMoveToAMonitorOfAnotherScaleScalesTheDesignAnew) {
  start();
  const int before = vcl::win32::dpiOf(window());
  for (const int dpi : {before * 3 / 2, 2 * before, before}) {
    SCOPED_TRACE(dpi);
    const auto at = [dpi](int pixels) { return static_cast<long>(MulDiv(pixels, dpi, 96)); };
    RECT suggested;
    GetWindowRect(window(), &suggested);
    SendMessageW(window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(placeIn(form().Button1, form().Panel1),
              (std::vector<long>{at(8), at(8), at(73), at(17)}));
    EXPECT_EQ(placeIn(form().ComboBox7, form().GroupBox1)[0], at(240));
    EXPECT_EQ(placeIn(form().RadioGroup1, form().Panel1),
              (std::vector<long>{at(88), at(136), at(393), at(49)}));
    // The cash field and its arrows share the field's design bounds.
    const std::vector<long> field = placeIn(form().SpinEdit1, form().GroupBox2);
    const std::vector<long> arrows =
        placeIn(vcl::win32::upDownOf(form().SpinEdit1), form().GroupBox2);
    EXPECT_EQ(field[0], at(8));
    EXPECT_EQ(arrows[2], at(16));
    EXPECT_EQ(field[0] + field[2], arrows[0]);
    EXPECT_EQ(arrows[0] + arrows[2], at(8) + at(57));
    EXPECT_EQ(arrows[3], at(22));
    RECT client;
    GetClientRect(window(), &client);
    EXPECT_EQ(client.right, at(488));
    EXPECT_EQ(client.bottom, at(192));
    for (const auto& [control, height] :
         {std::pair<const vcl::TWinControl*, int>{form().Button1, 11}, {form().ListBox1, 8}}) {
      LOGFONTW font{};
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(handleOf(control), WM_GETFONT, 0, 0)),
                 sizeof font, &font);
      EXPECT_EQ(font.lfHeight, -at(height));
    }
  }
  press(VK_RETURN);
  EXPECT_EQ(save(1), patched(makeSave(3, 2), kAverageRow, false, 0));
}

// A game folder whose path is 300 characters long: the window reads its name lists and patches
// its save there.
TEST_F(Win32WindowTest, AGameFolderOfThreeHundredCharactersIsPatched) {
  std::filesystem::path deep = game.path();
  while (deep.wstring().size() < 300) deep /= std::wstring(60, L'd');
  std::filesystem::create_directories(deep);
  gameDir = deep;
  ASSERT_GE(savePath(1).wstring().size(), 300u);
  cases::writeNameLists(tool());
  for (int slot = 1; slot <= 10; ++slot) writeBytes(savePath(slot), makeSave(3, 2));
  start();
  EXPECT_EQ(messageBox(), nullptr);
  EXPECT_EQ(form().ComboBox1->Items()->Count(), 13);
  press(VK_RETURN);
  EXPECT_EQ(messageBox(), nullptr);
  EXPECT_EQ(save(1), patched(makeSave(3, 2), kAverageRow, false, 0));
  EXPECT_EQ(save(2), makeSave(3, 2));
}

TEST_F(Win32WindowTest, PresetClicksSetTheMenusAndAMenuChoiceChecksCustom) {
  start();
  click(form().RadioButton5);
  EXPECT_EQ(levels(), kMaxedOutRow);
  EXPECT_EQ(checkedPreset(), "Maxed Out");
  click(form().RadioButton1);
  EXPECT_EQ(levels(), kPreWarpRow);
  chooseItem(form().ComboBox8, 10);
  EXPECT_EQ(checkedPreset(), "Custom");
  PresetRow expected = kPreWarpRow;
  expected[7] = 10;
  EXPECT_EQ(levels(), expected);
  // Back to the row of a preset: that preset is checked again.
  chooseItem(form().ComboBox8, kPreWarpRow[7]);
  EXPECT_EQ(checkedPreset(), "Pre Warp");
  // The command writes what the menus show, to the slot chosen, with the cash when asked.
  click(form().RadioButton3);
  click(form().RadioGroup1->ItemButton(9));
  click(form().CheckBox1);
  click(form().Button1);
  EXPECT_EQ(save(10), patched(makeSave(3, 2), kAdvancedRow, true, 100));
  EXPECT_EQ(save(1), makeSave(3, 2));
}

// Escape on an open menu, the mouse resting on another item, leaves the menu at its item and
// the preset checked; the command then writes the preset's levels.
TEST_F(Win32WindowTest, EscapeOnAnOpenMenuKeepsItsItemAndThePreset) {
  start();
  vcl::TComboBox* menu = form().ComboBox3;
  const int before = menu->ItemIndex();
  ASSERT_EQ(before, kAverageRow[2]);
  HWND list = openList(menu);
  ASSERT_NE(list, nullptr);
  const int other = before == 0 ? 1 : 0;
  send({mouseInput(0, itemCentre(list, other))});
  settle();
  // The list follows the mouse.
  waitUntil([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == other; });
  press(VK_ESCAPE);
  waitUntil([&] { return !IsWindowVisible(list); });
  EXPECT_EQ(menu->ItemIndex(), before);
  EXPECT_EQ(levels(), kAverageRow);
  EXPECT_EQ(checkedPreset(), "Average");
  click(form().Button1);
  EXPECT_EQ(save(1), patched(makeSave(3, 2), kAverageRow, false, 0));
}

TEST_F(Win32WindowTest, TabVisitsTheTabStopsInOrderAndBack) {
  start();
  const std::vector<std::string>& order = cases::kTabWalk;
  std::vector<std::string> seen{focusedName()};
  for (std::size_t i = 1; i < order.size(); ++i) {
    press(VK_TAB);
    seen.push_back(focusedName());
  }
  EXPECT_EQ(seen, order);
  std::vector<std::string> back{focusedName()};
  for (std::size_t i = 1; i < order.size(); ++i) {
    press(VK_TAB, {VK_SHIFT});
    back.push_back(focusedName());
  }
  EXPECT_EQ(back, std::vector<std::string>(order.rbegin(), order.rend()));
}

TEST_F(Win32WindowTest, ArrowKeysMoveWithinTheGroupInTabOrderAndCheckRadios) {
  start();
  click(form().RadioButton2);  // the checked one: the focus, no change
  EXPECT_EQ(focusedName(), "RadioButton2");
  press(VK_DOWN);  // Average (tab order 3) to Pre Warp (4)
  EXPECT_EQ(focusedName(), "RadioButton1");
  EXPECT_EQ(checkedPreset(), "Pre Warp");
  EXPECT_EQ(levels(), kPreWarpRow);
  press(VK_UP);
  press(VK_LEFT);  // to Advanced (2)
  EXPECT_EQ(checkedPreset(), "Advanced");
  EXPECT_EQ(levels(), kAdvancedRow);

  // From the tech "Change" box, the last of its group, Down wraps round to Maxed Out.
  click(form().CheckBox2);
  click(form().CheckBox2);
  press(VK_DOWN);
  EXPECT_EQ(focusedName(), "RadioButton5");
  EXPECT_EQ(checkedPreset(), "Maxed Out");
  EXPECT_TRUE(form().CheckBox2->Checked());

  click(form().RadioGroup1->ItemButton(0));
  press(VK_RIGHT);
  EXPECT_EQ(chosenSlot(), 1);
  press(VK_UP);
  press(VK_UP);
  EXPECT_EQ(chosenSlot(), 9);  // wrapped round to "Auto Save"
  EXPECT_EQ(focusedName(), "Slot 10");
}

TEST_F(Win32WindowTest, CashAboveTheRangeBecomesTheBoundBeforeTheCommandRuns) {
  start();
  click(form().CheckBox1);
  for (const char* typed : cases::kCashAboveRange) {
    SCOPED_TRACE(typed);
    writeBytes(savePath(1), makeSave(3));
    replaceCash(typed);
    EXPECT_EQ(form().SpinEdit1->Text(), typed);
    click(form().Button1);
    EXPECT_EQ(form().SpinEdit1->Text(), "64000");
    EXPECT_EQ(save(1), patched(makeSave(3), kAverageRow, true, 64000));
  }
}

TEST_F(Win32WindowTest, CashTextThatIsNotAnIntegerReadsAsZeroAndStays) {
  start();
  click(form().CheckBox1);
  for (const char* text : cases::kCashNotAnInteger) {
    SCOPED_TRACE(text);
    writeBytes(savePath(1), makeSave(3));
    replaceCash(text);
    click(form().Button1);
    EXPECT_EQ(form().SpinEdit1->Text(), text);
    EXPECT_EQ(save(1), patched(makeSave(3), kAverageRow, true, 0));
  }
  EXPECT_EQ(beeps, 0);
}

TEST_F(Win32WindowTest, ArrowsStepByAHundredWithinTheRange) {
  start();
  for (const auto& c : cases::kCashArrowCases) {
    SCOPED_TRACE(std::string(c.start) + (c.up ? " up" : " down") + (c.withButton ? " button" : ""));
    replaceCash(c.start);
    if (c.withButton) {
      clickAt(arrowOf(c.up));
    } else {
      press(c.up ? VK_UP : VK_DOWN);
    }
    EXPECT_EQ(form().SpinEdit1->Text(), c.after);
  }
}

TEST_F(Win32WindowTest, TypingRefusesAllButNumberKeysAndEnterBeepsAndPressesNothing) {
  start();
  replaceCash("1a2.5+x");
  EXPECT_EQ(form().SpinEdit1->Text(), "12.5+");
  EXPECT_EQ(beeps, 2);
  press(VK_RETURN);
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(form().SpinEdit1->Text(), "12.5+");
  EXPECT_EQ(save(1), makeSave(3, 2));  // the command did not run
  EXPECT_EQ(messageBox(), nullptr);
}

// Holding an arrow button steps at the press, first repeats at 400 ms, then every 100 ms, and
// not at the release, by the clock the test sets.
TEST_F(Win32WindowTest, HoldingAnArrowButtonStepsAtThePressThenRepeats) {
  testClock = 5000;
  vcl::TSpinEdit::SetClockForTests([] { return testClock.load(); });
  start();
  replaceCash("0");
  send({mouseInput(0, arrowOf(true)), mouseInput(MOUSEEVENTF_LEFTDOWN, arrowOf(true))});
  settle();
  EXPECT_EQ(form().SpinEdit1->Text(), "100");  // at the press
  testClock += 450;
  waitUntil([&] { return form().SpinEdit1->Text() == "200"; });  // the first repeat
  testClock += 100;
  waitUntil([&] { return form().SpinEdit1->Text() == "300"; });  // the second
  send({mouseInput(MOUSEEVENTF_LEFTUP, arrowOf(true))});
  settle();
  testClock += 1000;
  settle();
  EXPECT_EQ(form().SpinEdit1->Text(), "300");  // nothing at or after the release
  stop();
  vcl::TSpinEdit::SetClockForTests(nullptr);
}

TEST_F(Win32WindowTest, AMissingSaveShowsOneBoxThatHoldsTheWindowUntilOk) {
  std::filesystem::remove(savePath(1));
  start();
  send({keyInput(VK_SPACE, false), keyInput(VK_SPACE, true)});
  HWND box = nullptr;
  waitUntil([&] { return (box = messageBox()) != nullptr; });
  EXPECT_EQ(textOf(box), L"Quorvane");
  EXPECT_EQ(messageOf(box), L"File not found.");
  EXPECT_FALSE(IsWindowEnabled(window()));
  EXPECT_EQ(GetWindow(box, GW_OWNER), window());
  // A click on the window while the box is open does nothing: somewhere the box does not cover.
  RECT boxArea;
  GetWindowRect(box, &boxArea);
  for (vcl::TRadioButton* radio : {form().RadioButton5, form().RadioButton1}) {
    const POINT at = centreOf(handleOf(radio));
    if (!PtInRect(&boxArea, at)) {
      clickAt(at, false);
      break;
    }
  }
  send({keyInput(VK_RETURN, false), keyInput(VK_RETURN, true)});  // OK
  waitUntil([&] { return messageBox() == nullptr; });
  settle();
  EXPECT_EQ(checkedPreset(), "Average");
  EXPECT_TRUE(IsWindowEnabled(window()));
  EXPECT_EQ(GetForegroundWindow(), window());
  EXPECT_EQ(focusedName(), "Button1");
  EXPECT_FALSE(std::filesystem::exists(savePath(1)));
}

TEST_F(Win32WindowTest, AMissingNameListShowsOneBoxAtStartAndNoneAfterMinimiseAndRestore) {
  std::filesystem::remove(tool() / "tech.txt");
  start(false);
  HWND box = nullptr;
  waitUntil([&] { return (box = messageBox()) != nullptr; });
  EXPECT_EQ(textOf(box), L"Quorvane");
  EXPECT_EQ(messageOf(box), L"File not found.");
  send({keyInput(VK_RETURN, false), keyInput(VK_RETURN, true)});
  waitUntil([&] { return messageBox() == nullptr; });
  settle();
  PostMessageW(window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  waitUntil([&] { return IsIconic(window()) != FALSE; });
  settle();
  PostMessageW(window(), WM_SYSCOMMAND, SC_RESTORE, 0);
  waitUntil([&] { return !IsIconic(window()); });
  settle();
  EXPECT_EQ(messageBox(), nullptr);
  EXPECT_EQ(form().ComboBox1->Items()->Count(), 0);
  EXPECT_TRUE(IsWindowEnabled(window()));
}

TEST_F(Win32WindowTest, AltF4EndsTheProgramWithZeroAndWritesNothing) {
  start();
  click(form().RadioButton5);
  click(form().CheckBox1);
  const auto before = testing::folderEntries(game.path());
  press(VK_F4, {VK_MENU});
  EXPECT_EQ(stop(), 0);
  EXPECT_EQ(testing::folderEntries(game.path()), before);
  for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(save(slot), makeSave(3, 2)) << slot;
}

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const quorvane::vcl::Platform platform = quorvane::vcl::InitializePlatform(argc, argv);
  return RUN_ALL_TESTS();
}
