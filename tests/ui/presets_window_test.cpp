// SPDX-License-Identifier: MIT
#include "catalogue/presets.h"
#include "ui/window_fixture.h"

namespace quorvane::ui {

using catalogue::kAdvancedRow;
using catalogue::kAverageRow;
using catalogue::kMaxedOutRow;
using catalogue::kPreWarpRow;
using catalogue::PresetRow;
namespace {

using PresetWindowTest = WindowTest;

TEST_F(PresetWindowTest, ActivationFillsTheMenusAndSelectsAverageAndSlotOne) {
  open();
  // Areas count from 1 and this array from 0, hence the area - 1 below. The first entry, 13, is
  // why the last item of ComboBox1 is read at index 12.
  const int counts[] = {13, 8, 10, 12, 10, 7, 9, 11};
  for (int area = 1; area <= 8; ++area) {
    EXPECT_EQ(form->AreaMenu(area)->Items()->Count(), counts[area - 1]) << area;
  }
  EXPECT_EQ(form->ComboBox1->Items()->Strings(0), "Field 5");
  EXPECT_EQ(form->ComboBox1->Items()->Strings(12), "Field 79");
  EXPECT_EQ(form->ListBox1->Items()->Count(), 203);
  // The list is filled but stays hidden, so its count is checked without the user ever seeing it.
  EXPECT_FALSE(widgetOf(form->ListBox1)->isVisible());
  EXPECT_EQ(levels(), kAverageRow);
  EXPECT_EQ(checkedPreset(), "Average");
  EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
  EXPECT_TRUE(form->Button1->Focused());
}

TEST_F(PresetWindowTest, ChoosingAPresetSetsItsRowAndCustomLeavesTheMenus) {
  open();
  click(form->RadioButton5);
  EXPECT_EQ(levels(), kMaxedOutRow);
  for (int area = 1; area <= 8; ++area) {
    // Maxed Out stands for the last item of every menu: with 13 items, area 1 must show index 12.
    EXPECT_EQ(form->AreaMenu(area)->ItemIndex(), form->AreaMenu(area)->Items()->Count() - 1);
  }
  click(form->RadioButton1);
  EXPECT_EQ(levels(), kPreWarpRow);
  click(form->RadioButton3);
  EXPECT_EQ(levels(), kAdvancedRow);
  // Custom keeps the menus, even though they show the Advanced row.
  click(form->RadioButton4);
  EXPECT_EQ(checkedPreset(), "Custom");
  EXPECT_EQ(levels(), kAdvancedRow);
}

TEST_F(PresetWindowTest, ChoosingTheCheckedPresetRaisesNothing) {
  open();
  int clicks = 0;
  auto counted = [&](vcl::TRadioButton* radio) {
    // The capture takes the form's handler before the assignment replaces it, so the wrapper
    // counts the click and then still runs the original. Without that inner call, choosing a
    // preset would no longer set the menus.
    radio->OnClick = [&, inner = radio->OnClick](vcl::TObject* sender) {
      ++clicks;
      inner(sender);
    };
  };
  for (auto* radio : {form->RadioButton1, form->RadioButton2, form->RadioButton3,
                      form->RadioButton4, form->RadioButton5}) {
    counted(radio);
  }
  int changes = 0;
  form->ComboBox1->OnChange = [&, inner = form->ComboBox1->OnChange](vcl::TObject* s) {
    ++changes;
    inner(s);
  };
  click(form->RadioButton2);  // already checked
  EXPECT_EQ(clicks, 0);
  click(form->RadioButton3);
  // All five radios are counted, so this also shows that Average raises no click of its own when
  // it loses the check to Advanced.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(changes, 0);  // setting the menus from code raises no change
}

// The check follows the levels in both directions: one step away from the Average row matches no
// preset and gives Custom, and the step back restores Average without a click on it.
TEST_F(PresetWindowTest, ChangingAMenuRederivesThePreset) {
  open();
  form->ComboBox5->SetFocus();
  key(Qt::Key_Down);  // area 5 from 2 to 3
  EXPECT_EQ(form->ComboBox5->ItemIndex(), 3);
  EXPECT_EQ(checkedPreset(), "Custom");
  key(Qt::Key_Up);
  EXPECT_EQ(checkedPreset(), "Average");
  EXPECT_EQ(levels(), kAverageRow);
}

TEST_F(PresetWindowTest, SettingTheMenusByHandToARowChecksThatPreset) {
  open();
  int customClicks = 0;
  // Only Custom's handler is wrapped, since the count is about how often the form checks Custom
  // while the row is half changed.
  form->RadioButton4->OnClick = [&, inner = form->RadioButton4->OnClick](vcl::TObject* s) {
    ++customClicks;
    inner(s);
  };
  const std::array<int, 8> advanced = kAdvancedRow;
  // The menus change one at a time from the Average row, so the levels pass through mixed rows.
  // Advanced can be checked only once the last differing menu has its value.
  for (int area = 1; area <= 8; ++area) chooseItem(form->AreaMenu(area), advanced[area - 1]);
  EXPECT_EQ(levels(), kAdvancedRow);
  EXPECT_EQ(checkedPreset(), "Advanced");
  // Custom was checked on the way, once: later changes that matched nothing found it checked.
  EXPECT_EQ(customClicks, 1);
}

// Picking the item already shown leaves the row equal to Average's, so the check must not drift to
// Custom merely because the menu was used.
TEST_F(PresetWindowTest, ReselectingTheShownItemChangesNoMenu) {
  open();
  chooseItem(form->ComboBox2, 1);  // Average already shows level 1 here
  EXPECT_EQ(checkedPreset(), "Average");
  EXPECT_EQ(levels(), kAverageRow);
}

}  // namespace
}  // namespace quorvane::ui
