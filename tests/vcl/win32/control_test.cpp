// SPDX-License-Identifier: MIT
// The control rules on the system's own controls, run for real: the controls' window on the
// test's own thread, driven with the system's input (SendInput) at the controls' places on the
// screen, and the thread's messages served until the input has been taken. Every wait is for a
// state, never for a time: after each input a key that nothing takes follows, and the messages
// are served until it has come through.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "support/win32_input.h"
#include "vcl/control_cases.h"
#include "vcl/control_rules.h"
#include "vcl/dispatch.h"
#include "vcl/forms.h"
#include "vcl/platform.h"
#include "vcl/spin.h"
#include "vcl/stdctrls.h"
#include "vcl/win32/native.h"

namespace quorvane::vcl {
namespace {

using testing::input::arrowOf;
using testing::input::centreOf;
using testing::input::keyInput;
using testing::input::mouseInput;
using testing::input::send;
using win32::handleOf;

constexpr WORD kSentinelKey = VK_F24;

class Win32ControlTest : public ::testing::Test {
 public:
  Win32ControlTest() {
    setFailureHandler(
        [this](const std::exception& failure) { failures.push_back(failure.what()); });
  }
  ~Win32ControlTest() override { setFailureHandler(nullptr); }
  void SetUp() override {
    form.Show();
    // The window comes to the front with the focus on its first tab stop.
    serveUntil(
        [this] { return GetForegroundWindow() == handleOf(&form) && form.Button->Focused(); });
  }

  void click(const TWinControl* control) { clickAt(centreOf(handleOf(control))); }
  void clickArrow(bool up) { clickAt(arrowOf(win32::upDownOf(form.Spin), up)); }
  void press(rules::Key key, bool shift = false) {
    static constexpr WORD kKeys[] = {VK_TAB, VK_SPACE, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
    std::vector<INPUT> inputs;
    if (shift) inputs.push_back(keyInput(VK_SHIFT, false));
    inputs.push_back(keyInput(kKeys[static_cast<int>(key)], false));
    inputs.push_back(keyInput(kKeys[static_cast<int>(key)], true));
    if (shift) inputs.push_back(keyInput(VK_SHIFT, true));
    send(inputs);
    settle();
  }
  void putText(const char* text) {
    SetWindowTextW(handleOf(form.Spin), win32::wideOf(text).c_str());
  }
  cases::ControlsForm form;
  std::vector<std::string> failures;

 private:
  // Serves the thread's messages until `condition` holds, however long a busy machine takes (a
  // wait that never ends is ended by the test's TIMEOUT in CTest).
  template <typename Condition>
  void serveUntil(Condition condition) {
    for (;;) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_KEYUP && message.wParam == kSentinelKey) ++sentinelsTaken_;
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      if (condition()) return;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  // Serves the messages until the input sent before this call has been taken.
  void settle() {
    const long before = sentinelsTaken_;
    send({keyInput(kSentinelKey, false), keyInput(kSentinelKey, true)});
    serveUntil([&] { return sentinelsTaken_ > before; });
  }
  void clickAt(POINT where) {
    send({mouseInput(0, where), mouseInput(MOUSEEVENTF_LEFTDOWN, where),
          mouseInput(MOUSEEVENTF_LEFTUP, where)});
    settle();
  }

  long sentinelsTaken_ = 0;
};

TEST_F(Win32ControlTest, SettingTheMenusItemFromCodeRaisesNoChangeAndTheUsersChoiceDoes) {
  rules::settingTheMenusItemFromCodeRaisesNoChangeAndTheUsersChoiceDoes(*this);
}

TEST_F(Win32ControlTest, CheckingAnUncheckedRadioFromCodeUnchecksItsSiblingsThenRaisesItsClick) {
  rules::checkingAnUncheckedRadioFromCodeUnchecksItsSiblingsThenRaisesItsClick(*this);
}

TEST_F(Win32ControlTest, ChoosingTheCheckedRadioRaisesNothing) {
  rules::choosingTheCheckedRadioRaisesNothing(*this);
}

TEST_F(Win32ControlTest, TheRadioGroupsChoiceMovesButTheUserCannotClearIt) {
  rules::theRadioGroupsChoiceMovesButTheUserCannotClearIt(*this);
}

TEST_F(Win32ControlTest, ValueReadsTheTextAsADecimalIntegerAndAnyOtherTextAsMinValue) {
  rules::valueReadsTheTextAsADecimalIntegerAndAnyOtherTextAsMinValue(*this);
}

TEST_F(Win32ControlTest, ArrowsStepByTheIncrementWithinTheRangeAndTheFocusLossBringsAnIntegerIn) {
  rules::arrowsStepByTheIncrementWithinTheRangeAndTheFocusLossBringsAnIntegerIn(*this);
}

TEST_F(Win32ControlTest, ArrowKeysMoveTheFocusWithinItsParentInTabOrderAndCheckRadios) {
  rules::arrowKeysMoveTheFocusWithinItsParentInTabOrderAndCheckRadios(*this);
}

TEST_F(Win32ControlTest, TabVisitsTheTabStopsDepthFirstInTabOrderAndShiftTabGoesBack) {
  rules::tabVisitsTheTabStopsDepthFirstInTabOrderAndShiftTabGoesBack(*this);
}

TEST_F(Win32ControlTest, TheTabStopOfARadioGroupIsItsCheckedButton) {
  rules::theTabStopOfARadioGroupIsItsCheckedButton(*this);
}

TEST_F(Win32ControlTest, AFailureEscapingAHandlerIsReportedOnceAndTheNextEventIsServed) {
  rules::aFailureEscapingAHandlerIsReportedOnceAndTheNextEventIsServed(*this);
}

TEST_F(Win32ControlTest, AFailureOfAClickRaisedFromCodeEndsTheHandlerThatRaisedIt) {
  rules::aFailureOfAClickRaisedFromCodeEndsTheHandlerThatRaisedIt(*this);
}

TEST_F(Win32ControlTest, AFailureOfANestedClickReachesTheHandlerThatCausedIt) {
  rules::aFailureOfANestedClickReachesTheHandlerThatCausedIt(*this);
}

// A control's window is made late: where the control is placed, with the font its parent shows
// by then (set after the control was made), inside its parent's window; a control never placed
// is made, in its parent, before the form shows; and a spin edit's arrows stand beside its field.
TEST(Win32NativeWindows, AreMadeWhereTheyStandWithTheirParentsFontBeforeTheFormShows) {
  TForm form;
  form.SetClientSize(240, 120);
  auto* group = new TGroupBox(&form, "Group");
  auto* button = new TButton(group, "Go");
  auto* unplaced = new TCheckBox(group, "Never placed");
  auto* spin = new TSpinEdit(group);
  form.SetFont("Arial", 13);
  group->SetBounds(8, 8, 200, 100);
  button->SetBounds(10, 20, 60, 20);
  spin->SetBounds(10, 50, 57, 22);
  const auto boundsIn = [](HWND window, HWND parent) {
    RECT bounds;
    GetWindowRect(window, &bounds);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&bounds), 2);
    return std::vector<LONG>{bounds.left, bounds.top, bounds.right, bounds.bottom};
  };
  const NativeControl& scale = form.Native();
  const auto at = [&scale](int pixels) { return static_cast<LONG>(scale.scaled(pixels)); };
  const auto fontOf = [](const TWinControl* control) {
    return reinterpret_cast<HFONT>(SendMessageW(handleOf(control), WM_GETFONT, 0, 0));
  };
  const HFONT formFont = form.Native().font;
  ASSERT_NE(formFont, nullptr);
  EXPECT_EQ(boundsIn(handleOf(button), handleOf(group)),
            (std::vector<LONG>{at(10), at(20), at(70), at(40)}));
  EXPECT_EQ(fontOf(button), formFont);
  EXPECT_EQ(unplaced->Native().hwnd, nullptr) << "made before it was needed";
  const HWND arrows = win32::upDownOf(spin);
  EXPECT_EQ(boundsIn(handleOf(spin), handleOf(group))[2], boundsIn(arrows, handleOf(group))[0]);
  EXPECT_EQ(boundsIn(arrows, handleOf(group))[2], at(67));

  form.Show();
  ASSERT_NE(unplaced->Native().hwnd, nullptr) << "not made when the form showed";
  EXPECT_EQ(GetParent(unplaced->Native().hwnd), handleOf(group));
  EXPECT_EQ(fontOf(unplaced), formFont);
  EXPECT_TRUE(IsWindowVisible(handleOf(button)));
  EXPECT_EQ(form.Caption(), "");
}

}  // namespace
}  // namespace quorvane::vcl

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const quorvane::vcl::Platform platform = quorvane::vcl::InitializePlatform(argc, argv);
  return RUN_ALL_TESTS();
}
