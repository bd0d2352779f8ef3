// SPDX-License-Identifier: MIT
#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using ExtCtrlsTest = ControlTest;

// With four items, index 99 becomes 3 and -5 becomes -1, no choice.
TEST_F(ExtCtrlsTest, TheRadioGroupsChoiceMovesButTheUserCannotClearIt) {
  rules::theRadioGroupsChoiceMovesButTheUserCannotClearIt(*this);
}

TEST_F(ExtCtrlsTest, TheRadioGroupsColumnsFillTopToBottom) {
  const auto place = [this](int item) { return widgetOf(form.Slots->ItemButton(item))->pos(); };
  // Four items in two columns give two rows: 0 and 1 stand on the left, 2 and 3 on the right.
  EXPECT_EQ(place(0).x(), place(1).x());
  EXPECT_LT(place(0).y(), place(1).y());
  EXPECT_LT(place(1).x(), place(2).x());
  EXPECT_EQ(place(0).y(), place(2).y());
  EXPECT_EQ(place(1).y(), place(3).y());
}

}  // namespace
}  // namespace quorvane::vcl
