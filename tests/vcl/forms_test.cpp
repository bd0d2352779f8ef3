// SPDX-License-Identifier: MIT
#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using FormsTest = ControlTest;

TEST_F(FormsTest, TabVisitsTheTabStopsDepthFirstInTabOrderAndShiftTabGoesBack) {
  const std::vector<std::string>& order = cases::kTabWalk;
  std::vector<std::string> seen{focused()};  // the first tab stop has the focus at the start
  for (std::size_t i = 1; i < order.size(); ++i) {
    key(Qt::Key_Tab);
    seen.push_back(focused());
  }
  EXPECT_EQ(seen, order);
  std::vector<std::string> back{focused()};
  for (std::size_t i = 1; i < order.size(); ++i) {
    key(Qt::Key_Tab, Qt::ShiftModifier);
    back.push_back(focused());
  }
  EXPECT_EQ(back, std::vector<std::string>(order.rbegin(), order.rend()));
}

TEST_F(FormsTest, TheTabStopOfARadioGroupIsItsCheckedButton) {
  click(form.Radio[2]);
  click(form.Slots->ItemButton(3));
  form.Spin->SetFocus();
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), "Radio 3");
  form.Check->SetFocus();
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), "Slot 4");
}

TEST(WindowPlacement, DesignPositionWhereItFitsElseAllOfItOnTheScreen) {
  const vcl::TRect screen{0, 0, 1024, 768};
  const auto at = [](int left, int top, int width, int height) {
    return vcl::TRect{left, top, left + width, top + height};
  };
  EXPECT_EQ(vcl::placeOnScreen(at(212, 225, 488, 192), screen), (vcl::TPoint{212, 225}));
  EXPECT_EQ(vcl::placeOnScreen(at(424, 450, 976, 384), screen), (vcl::TPoint{48, 384}));
  EXPECT_EQ(vcl::placeOnScreen(at(-50, -20, 100, 100), screen), (vcl::TPoint{0, 0}));
  // Larger than the screen: its top left corner stays on it.
  EXPECT_EQ(vcl::placeOnScreen(at(10, 10, 2000, 100), screen), (vcl::TPoint{0, 10}));
}

}  // namespace
}  // namespace quorvane::vcl
