// SPDX-License-Identifier: MIT
// The part of the standard controls that does not depend on the toolkit: their captions and
// the radio buttons' exclusive checking. The backends make the native reads and writes.

#include "vcl/stdctrls.h"

namespace quorvane::vcl {

std::string TGroupBox::Caption() const {
  return nativeCaption(*this);
}

std::string TButton::Caption() const {
  return nativeCaption(*this);
}

std::string TCheckBox::Caption() const {
  return nativeCaption(*this);
}

std::string TRadioButton::Caption() const {
  return nativeCaption(*this);
}

void TRadioButton::SetChecked(bool checked) {
  if (checked == Checked()) return;
  if (!checked) {
    writeChecked(false);
    return;
  }
  for (TWinControl* sibling : Parent()->TabList()) {
    auto* radio = dynamic_cast<TRadioButton*>(sibling);
    if (radio != nullptr && radio != this && radio->Checked()) radio->writeChecked(false);
  }
  writeChecked(true);
  raiseFromCode(OnClick, this);
}

}  // namespace quorvane::vcl
