// SPDX-License-Identifier: MIT
#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using ControlsTest = ControlTest;

TEST_F(ControlsTest, ArrowKeysMoveTheFocusWithinItsParentInTabOrderAndCheckRadios) {
  int clicks = 0;
  for (TRadioButton* radio : form.Radio) radio->OnClick = [&](TObject*) { ++clicks; };
  form.Radio[1]->SetFocus();
  int expectedClicks = 0;
  for (const cases::ArrowCase& c : cases::kArrowWalk) {
    key(c.forward ? Qt::Key_Down : Qt::Key_Left);
    EXPECT_EQ(focused(), c.focused);
    EXPECT_EQ(clicks, ++expectedClicks) << c.focused;
    for (TRadioButton* radio : form.Radio)
      EXPECT_EQ(radio->Checked(), radio->Caption() == c.focused) << radio->Caption();
  }
  // A check box's arrows reach its siblings whether they are tab stops or not, and pass over
  // what cannot take the focus (the radio group's frame, the hidden button).
  form.Check->SetFocus();
  key(Qt::Key_Right);
  EXPECT_EQ(focused(), "Button");
  form.Check->SetFocus();
  key(Qt::Key_Up);
  EXPECT_EQ(focused(), "Menu");
  EXPECT_FALSE(form.Check->Checked());
}

}  // namespace
}  // namespace quorvane::vcl
