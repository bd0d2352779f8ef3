// SPDX-License-Identifier: MIT
#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using FormsTest = ControlTest;

// The walk back starts where the forward one ended, on the button, so the same list reversed is
// expected.
TEST_F(FormsTest, TabVisitsTheTabStopsDepthFirstInTabOrderAndShiftTabGoesBack) {
  rules::tabVisitsTheTabStopsDepthFirstInTabOrderAndShiftTabGoesBack(*this);
}

// The spin edit and the check box come just before the two groups in tab order, so one Tab enters
// each.
TEST_F(FormsTest, TheTabStopOfARadioGroupIsItsCheckedButton) {
  rules::theTabStopOfARadioGroupIsItsCheckedButton(*this);
}

TEST(WindowPlacement, DesignPositionWhereItFitsElseAllOfItOnTheScreen) {
  const vcl::TRect screen{0, 0, 1024, 768};
  const auto at = [](int left, int top, int width, int height) {
    return vcl::TRect{left, top, left + width, top + height};
  };
  EXPECT_EQ(vcl::placeOnScreen(at(212, 225, 488, 192), screen), (vcl::TPoint{212, 225}));
  // The right edge would be 1400 and the bottom 834, so left becomes 1024 - 976 = 48 and top 768 -
  // 384 = 384.
  EXPECT_EQ(vcl::placeOnScreen(at(424, 450, 976, 384), screen), (vcl::TPoint{48, 384}));
  EXPECT_EQ(vcl::placeOnScreen(at(-50, -20, 100, 100), screen), (vcl::TPoint{0, 0}));
  // Larger than the screen: its top left corner stays on it.
  EXPECT_EQ(vcl::placeOnScreen(at(10, 10, 2000, 100), screen), (vcl::TPoint{0, 10}));
}

}  // namespace
}  // namespace quorvane::vcl
