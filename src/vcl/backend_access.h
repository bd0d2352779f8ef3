// SPDX-License-Identifier: MIT
#pragma once

// The backends' reach into the steps that the controls and forms keep private: the one friend
// they name. Included by the backends' sources only.

#include "vcl/forms.h"
#include "vcl/spin.h"

namespace quorvane::vcl {

class Backend {
 public:
  static void activate(TForm* form) { form->activate(); }
  static void step(TSpinEdit* spin, int direction) { spin->step(direction); }
  static void clampOnFocusLoss(TSpinEdit* spin) { spin->clampOnFocusLoss(); }
  static void beginHold(TSpinEdit* spin, int direction) { spin->beginHold(direction); }
  static void continueHold(TSpinEdit* spin) { spin->continueHold(); }
  static void endHold(TSpinEdit* spin) { spin->endHold(); }
  static bool holding(const TSpinEdit* spin) { return spin->holdDirection_ != 0; }
};

}  // namespace quorvane::vcl
