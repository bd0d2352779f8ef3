// SPDX-License-Identifier: MIT
#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using ControlsTest = ControlTest;

// The rule steps forward with Down and backward with Left, so one walk covers both pairs of arrow
// keys.
TEST_F(ControlsTest, ArrowKeysMoveTheFocusWithinItsParentInTabOrderAndCheckRadios) {
  rules::arrowKeysMoveTheFocusWithinItsParentInTabOrderAndCheckRadios(*this);
}

}  // namespace
}  // namespace quorvane::vcl
