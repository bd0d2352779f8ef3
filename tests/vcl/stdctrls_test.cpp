// SPDX-License-Identifier: MIT
#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using StdCtrlsTest = ControlTest;

// Shift+Tab from the check box reaches the menu without a click, so Down alone moves item 2 to 3.
TEST_F(StdCtrlsTest, SettingTheMenusItemFromCodeRaisesNoChangeAndTheUsersChoiceDoes) {
  rules::settingTheMenusItemFromCodeRaisesNoChangeAndTheUsersChoiceDoes(*this);
}

// The handler itself records all three states, which shows the order.
TEST_F(StdCtrlsTest, CheckingAnUncheckedRadioFromCodeUnchecksItsSiblingsThenRaisesItsClick) {
  rules::checkingAnUncheckedRadioFromCodeUnchecksItsSiblingsThenRaisesItsClick(*this);
}

// The form starts with "Radio 2" checked, which the rule relies on.
TEST_F(StdCtrlsTest, ChoosingTheCheckedRadioRaisesNothing) {
  rules::choosingTheCheckedRadioRaisesNothing(*this);
}

}  // namespace
}  // namespace quorvane::vcl
