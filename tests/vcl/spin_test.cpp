// SPDX-License-Identifier: MIT
#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using SpinTest = ControlTest;

// The range does not limit what is read: "900" gives 900 although MaxValue is 250.
TEST_F(SpinTest, ValueReadsTheTextAsADecimalIntegerAndAnyOtherTextAsMinValue) {
  rules::valueReadsTheTextAsADecimalIntegerAndAnyOtherTextAsMinValue(*this);
}

// A step is taken before the limit is applied: -40 goes up to 60, and 900 goes down to 800, then
// 250.
TEST_F(SpinTest, ArrowsStepByTheIncrementWithinTheRangeAndTheFocusLossBringsAnIntegerIn) {
  rules::arrowsStepByTheIncrementWithinTheRangeAndTheFocusLossBringsAnIntegerIn(*this);
}

}  // namespace
}  // namespace quorvane::vcl
