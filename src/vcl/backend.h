// SPDX-License-Identifier: MIT
#pragma once

// What the portable part of the class library asks of each backend beyond the control members
// the backend defines, and the backends' reach into the controls' private steps. Included by
// the library's own sources only.

#include <string>

#include "vcl/forms.h"
#include "vcl/spin.h"

namespace quorvane::vcl {

// The system's warning sound.
void systemBeep();

// The program file's name without its folder.
std::string programFileName();

class Backend {
 public:
  static void activate(TForm* form) { form->activate(); }
  static void step(TSpinEdit* spin, int direction) { spin->step(direction); }
  static void clampOnFocusLoss(TSpinEdit* spin) { spin->clampOnFocusLoss(); }
  static bool accepts(char32_t c, char32_t decimalSeparator) {
    return TSpinEdit::acceptsCharacter(c, decimalSeparator);
  }
  static void beginHold(TSpinEdit* spin, int direction) { spin->beginHold(direction); }
  static void continueHold(TSpinEdit* spin) { spin->continueHold(); }
  static void endHold(TSpinEdit* spin) { spin->endHold(); }
  static bool holding(const TSpinEdit* spin) { return spin->holdDirection_ != 0; }
};

}  // namespace quorvane::vcl
