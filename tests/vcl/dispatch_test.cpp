// SPDX-License-Identifier: MIT
#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using DispatchTest = ControlTest;

// The last throw is an int, which has no what(), so its report reads "Unknown failure".
TEST_F(DispatchTest, AFailureEscapingAHandlerIsReportedOnceAndTheNextEventIsServed) {
  rules::aFailureEscapingAHandlerIsReportedOnceAndTheNextEventIsServed(*this);
}

// The exception leaves through SetChecked, yet the radio button stays checked.
TEST_F(DispatchTest, AFailureOfAClickRaisedFromCodeEndsTheHandlerThatRaisedIt) {
  rules::aFailureOfAClickRaisedFromCodeEndsTheHandlerThatRaisedIt(*this);
}

// The second button click runs with the throwing handler removed.
TEST_F(DispatchTest, AFailureOfANestedClickReachesTheHandlerThatCausedIt) {
  rules::aFailureOfANestedClickReachesTheHandlerThatCausedIt(*this);
}

}  // namespace
}  // namespace quorvane::vcl
