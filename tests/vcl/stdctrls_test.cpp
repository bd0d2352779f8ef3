// SPDX-License-Identifier: MIT
#include <array>

#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using StdCtrlsTest = ControlTest;

TEST_F(StdCtrlsTest, SettingTheMenusItemFromCodeRaisesNoChangeAndTheUsersChoiceDoes) {
  int changes = 0;
  form.Menu->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, form.Menu);
    ++changes;
  };
  form.Menu->SetItemIndex(2);
  EXPECT_EQ(form.Menu->ItemIndex(), 2);
  EXPECT_EQ(changes, 0);
  form.Menu->SetFocus();
  key(Qt::Key_Down);
  EXPECT_EQ(form.Menu->ItemIndex(), 3);
  EXPECT_EQ(changes, 1);
  key(Qt::Key_Up);
  EXPECT_EQ(form.Menu->ItemIndex(), 2);
  EXPECT_EQ(changes, 2);
}

TEST_F(StdCtrlsTest, CheckingAnUncheckedRadioFromCodeUnchecksItsSiblingsThenRaisesItsClick) {
  std::vector<std::array<bool, 3>> seen;
  form.Radio[0]->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, form.Radio[0]);
    seen.push_back({form.Radio[0]->Checked(), form.Radio[1]->Checked(), form.Radio[2]->Checked()});
  };
  form.Radio[0]->SetChecked(true);
  // Raised before SetChecked returned, with the siblings already unchecked.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::array<bool, 3>{true, false, false}));
  EXPECT_FALSE(form.Radio[1]->Checked());
}

TEST_F(StdCtrlsTest, ChoosingTheCheckedRadioRaisesNothing) {
  int clicks = 0;
  for (TRadioButton* radio : form.Radio) radio->OnClick = [&](TObject*) { ++clicks; };
  click(form.Radio[1]);  // already checked
  form.Radio[1]->SetChecked(true);
  key(Qt::Key_Space);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(form.Radio[1]->Checked());
  click(form.Radio[2]);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(form.Radio[2]->Checked());
  EXPECT_FALSE(form.Radio[1]->Checked());
  // Unchecking from code raises nothing and leaves none checked.
  form.Radio[2]->SetChecked(false);
  EXPECT_EQ(clicks, 1);
  for (TRadioButton* radio : form.Radio) EXPECT_FALSE(radio->Checked()) << radio->Caption();
}

}  // namespace
}  // namespace quorvane::vcl
