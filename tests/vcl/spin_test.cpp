// SPDX-License-Identifier: MIT
#include <QToolButton>

#include "vcl/control_fixture.h"

namespace quorvane::vcl {
namespace {

using qt::downButtonOf;
using qt::upButtonOf;

using SpinTest = ControlTest;

TEST_F(SpinTest, ValueReadsTheTextAsADecimalIntegerAndAnyOtherTextAsMinValue) {
  for (const cases::ValueCase& c : cases::kValueCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\", MinValue " + std::to_string(c.min));
    form.Spin->SetRange(c.min, 250);
    putText(c.text);
    EXPECT_EQ(form.Spin->Value(), c.value);
    EXPECT_EQ(form.Spin->Text(), c.text);  // reading changes nothing
  }
}

TEST_F(SpinTest, ArrowsStepByTheIncrementWithinTheRangeAndTheFocusLossBringsAnIntegerIn) {
  for (const cases::SpinCase& c : cases::kSpinCases) {
    SCOPED_TRACE(std::string("\"") + c.start + "\", input " +
                 std::to_string(static_cast<int>(c.input)));
    form.Spin->SetFocus();
    putText(c.start);
    switch (c.input) {
      case cases::SpinInput::UpKey:
        key(Qt::Key_Up);
        break;
      case cases::SpinInput::DownKey:
        key(Qt::Key_Down);
        break;
      case cases::SpinInput::UpButton:
        click(upButtonOf(form.Spin));
        break;
      case cases::SpinInput::DownButton:
        click(downButtonOf(form.Spin));
        break;
      case cases::SpinInput::FocusLoss:
        key(Qt::Key_Tab);
        EXPECT_FALSE(form.Spin->Focused());
        break;
    }
    EXPECT_EQ(form.Spin->Text(), c.after);
  }
}

}  // namespace
}  // namespace quorvane::vcl
