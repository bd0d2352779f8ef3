// SPDX-License-Identifier: MIT
#include "catalogue/presets.h"
#include "ui/window_cases.h"
#include "ui/window_fixture.h"

namespace quorvane::ui {

using catalogue::kAdvancedRow;
using catalogue::kAverageRow;
using catalogue::kMaxedOutRow;
using catalogue::kPreWarpRow;
using catalogue::PresetRow;
namespace {

using KeyboardTest = WindowTest;

// The control that holds the focus, by its name in the form.
std::string focusedName(const TForm1& f) {
  for (const auto& [control, name] : cases::namedControls(f)) {
    if (control->Focused()) return name;
  }
  // No control asserted on in these tests is named "?", so a lost focus shows up as a plain
  // mismatch in the compared names.
  return "?";
}

// The walk records the focus before the first key, so a list of n stops takes n - 1 Tabs to fill.
// The way back starts from wherever the forward walk ended, again without pressing first, which is
// why its result must be the same list read from end to start.
TEST_F(KeyboardTest, TabVisitsTheTabStopsInOrderAndBack) {
  open();
  const std::vector<std::string>& order = cases::kTabWalk;
  std::vector<std::string> seen{focusedName(*form)};
  for (std::size_t i = 1; i < order.size(); ++i) {
    key(Qt::Key_Tab);
    seen.push_back(focusedName(*form));
  }
  EXPECT_EQ(seen, order);
  std::vector<std::string> back{focusedName(*form)};
  for (std::size_t i = 1; i < order.size(); ++i) {
    key(Qt::Key_Tab, Qt::ShiftModifier);
    back.push_back(focusedName(*form));
  }
  EXPECT_EQ(back, std::vector<std::string>(order.rbegin(), order.rend()));
}

// A group is entered at its checked button, so moving the check moves the tab stop. The check is
// put on buttons other than the ones chosen at opening (Average and the first slot) to show that
// the stop follows it.
TEST_F(KeyboardTest, OnlyTheCheckedPresetAndSlotAreTabStops) {
  open();
  click(form->RadioButton5);
  click(form->RadioGroup1->ItemButton(9));
  form->Button1->SetFocus();
  key(Qt::Key_Tab);
  EXPECT_EQ(focusedName(*form), "RadioButton5");
  // The first Shift+Tab goes back to Button1, the second goes past it to CheckBox1.
  key(Qt::Key_Tab, Qt::ShiftModifier);
  key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focusedName(*form), "CheckBox1");
  key(Qt::Key_Tab, Qt::ShiftModifier);
  key(Qt::Key_Tab, Qt::ShiftModifier);
  // Slot names count from 1 and item indexes from 0, so the button clicked as item 9 is "Slot 10".
  EXPECT_EQ(focusedName(*form), "Slot 10");
}

TEST_F(KeyboardTest, ArrowKeysMoveWithinTheGroupInTabOrderAndCheckRadios) {
  open();
  form->RadioButton2->SetFocus();
  key(Qt::Key_Down);  // Average (tab order 3) to Pre Warp (4)
  EXPECT_EQ(focusedName(*form), "RadioButton1");
  EXPECT_EQ(checkedPreset(), "Pre Warp");
  EXPECT_EQ(levels(), kPreWarpRow);
  // Up undoes the Down above, from Pre Warp (4) to Average (3), and Left takes one more step back:
  // both keys mean "previous" here.
  key(Qt::Key_Up);
  key(Qt::Key_Left);  // to Advanced (2)
  EXPECT_EQ(checkedPreset(), "Advanced");
  EXPECT_EQ(levels(), kAdvancedRow);

  // From the tech "Change" box, the last of its group, Down wraps round to Maxed Out.
  form->CheckBox2->SetFocus();
  key(Qt::Key_Down);
  EXPECT_EQ(focusedName(*form), "RadioButton5");
  EXPECT_EQ(checkedPreset(), "Maxed Out");
  // Leaving the box with an arrow must not toggle it. Only radio buttons take the check along with
  // the focus.
  EXPECT_TRUE(form->CheckBox2->Checked());

  form->RadioGroup1->ItemButton(0)->SetFocus();
  key(Qt::Key_Right);
  EXPECT_EQ(form->RadioGroup1->ItemIndex(), 1);
  // From item 1 the first Up reaches item 0, and the second has nowhere to go but the last item.
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  EXPECT_EQ(form->RadioGroup1->ItemIndex(), 9);  // wrapped round to "Auto Save"
}

// Neither a second click nor Space on the checked slot may uncheck it, so once a slot is chosen
// the index does not fall back to none.
TEST_F(KeyboardTest, SlotChoiceMovesButNeverClears) {
  open();
  EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
  click(form->RadioGroup1->ItemButton(4));
  EXPECT_EQ(form->RadioGroup1->ItemIndex(), 4);
  click(form->RadioGroup1->ItemButton(4));
  EXPECT_EQ(form->RadioGroup1->ItemIndex(), 4);
  form->RadioGroup1->ItemButton(4)->SetFocus();
  key(Qt::Key_Space);
  EXPECT_EQ(form->RadioGroup1->ItemIndex(), 4);
  // Five columns of two, filled column by column.
  EXPECT_LT(widgetOf(form->RadioGroup1->ItemButton(0))->y(),
            widgetOf(form->RadioGroup1->ItemButton(1))->y());
  EXPECT_EQ(widgetOf(form->RadioGroup1->ItemButton(0))->x(),
            widgetOf(form->RadioGroup1->ItemButton(1))->x());
  EXPECT_LT(widgetOf(form->RadioGroup1->ItemButton(1))->x(),
            widgetOf(form->RadioGroup1->ItemButton(2))->x());
  EXPECT_EQ(widgetOf(form->RadioGroup1->ItemButton(2))->y(),
            widgetOf(form->RadioGroup1->ItemButton(0))->y());
}

TEST_F(KeyboardTest, CheckBoxesToggleWithClickAndSpace) {
  open();
  EXPECT_FALSE(form->CheckBox1->Checked());
  click(form->CheckBox1);
  EXPECT_TRUE(form->CheckBox1->Checked());
  // There is no SetFocus before this key: the click has already left the focus on the box, and
  // Space acts on the focused control.
  key(Qt::Key_Space);
  EXPECT_FALSE(form->CheckBox1->Checked());
}

}  // namespace
}  // namespace quorvane::ui
