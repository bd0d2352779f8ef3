// SPDX-License-Identifier: MIT
#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using ExtCtrlsTest = ControlTest;

TEST_F(ExtCtrlsTest, TheRadioGroupsChoiceMovesButTheUserCannotClearIt) {
  EXPECT_EQ(form.Slots->ItemIndex(), -1);  // nothing chosen until an item is
  click(form.Slots->ItemButton(2));
  EXPECT_EQ(form.Slots->ItemIndex(), 2);
  click(form.Slots->ItemButton(2));
  EXPECT_EQ(form.Slots->ItemIndex(), 2);
  key(Qt::Key_Space);
  EXPECT_EQ(form.Slots->ItemIndex(), 2);
  click(form.Slots->ItemButton(0));
  EXPECT_EQ(form.Slots->ItemIndex(), 0);
  // From code the choice may be cleared, and an index past either end is brought to it.
  form.Slots->SetItemIndex(99);
  EXPECT_EQ(form.Slots->ItemIndex(), 3);
  form.Slots->SetItemIndex(-5);
  EXPECT_EQ(form.Slots->ItemIndex(), -1);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(form.Slots->ItemButton(i)->Checked()) << i;
}

TEST_F(ExtCtrlsTest, TheRadioGroupsColumnsFillTopToBottom) {
  const auto place = [this](int item) { return widgetOf(form.Slots->ItemButton(item))->pos(); };
  EXPECT_EQ(place(0).x(), place(1).x());
  EXPECT_LT(place(0).y(), place(1).y());
  EXPECT_LT(place(1).x(), place(2).x());
  EXPECT_EQ(place(0).y(), place(2).y());
  EXPECT_EQ(place(1).y(), place(3).y());
}

}  // namespace
}  // namespace quorvane::vcl
