// SPDX-License-Identifier: MIT
#include <stdexcept>

#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using DispatchTest = ControlTest;

TEST_F(DispatchTest, AFailureEscapingAHandlerIsReportedOnceAndTheNextEventIsServed) {
  int clicks = 0;
  form.Button->OnClick = [&](TObject*) {
    ++clicks;
    throw std::runtime_error(cases::kButtonFailure);
  };
  click(form.Button);
  EXPECT_EQ(failures, std::vector<std::string>{cases::kButtonFailure});
  click(form.Button);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(failures.size(), 2u);
  click(form.Radio[2]);
  EXPECT_TRUE(form.Radio[2]->Checked());
  form.Button->OnClick = [](TObject*) { throw 42; };  // not an exception of the library's kind
  click(form.Button);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[2], "Unknown failure");
}

// A click raised from code while a handler runs belongs to that handler: its failure ends the
// handler that raised it, and is reported once, as if that had failed itself.
TEST_F(DispatchTest, AFailureOfAClickRaisedFromCodeEndsTheHandlerThatRaisedIt) {
  form.Radio[0]->OnClick = [](TObject*) { throw std::runtime_error(cases::kRadioFailure); };
  bool ranOn = false;
  form.Button->OnClick = [&](TObject*) {
    form.Radio[0]->SetChecked(true);
    ranOn = true;
  };
  click(form.Button);
  EXPECT_EQ(failures, std::vector<std::string>{cases::kRadioFailure});
  EXPECT_FALSE(ranOn);
  EXPECT_TRUE(form.Radio[0]->Checked());
}

}  // namespace
}  // namespace quorvane::vcl
