// SPDX-License-Identifier: MIT
#pragma once

// The spin edit: an edit field for an integer with two arrow buttons.

#include <functional>
#include <string>

#include "text/integer_field.h"
#include "vcl/controls.h"

namespace quorvane::vcl {

// - Value reads the text as a decimal integer (an optional sign and digits, however many, a
//   number past int's range brought to its end); any other text (empty, a lone sign, a
//   fraction, pasted letters) reads as MinValue. Reading changes nothing.
// - The arrow buttons and the Up and Down keys set Value +/- Increment, brought into
//   MinValue..MaxValue, and write it back as the text. Holding a button steps at the press,
//   repeats after 400 ms, then every 100 ms, and does nothing at the release.
// - Typing accepts digits, "+", "-", the locale's decimal separator and control keys; any
//   other key, Enter included, is refused with a beep. Pasting is not filtered.
// - On losing the focus, an integer outside MinValue..MaxValue becomes the nearer bound; a text
//   that is not an integer stays.
class TSpinEdit : public TWinControl {
 public:
  explicit TSpinEdit(TWinControl* parent);
  int Value() const;
  void SetValue(int value);
  std::string Text() const;
  void SetRange(int minValue, int maxValue);
  void SetIncrement(int increment) { increment_ = increment; }
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  int Increment() const { return increment_; }
  // The clock in milliseconds that holding an arrow button counts its repeats by; an empty one
  // is the real clock. Tests only, so that a hold lasts exactly as long as they say.
  static void SetClockForTests(std::function<long long()> milliseconds);

 private:
  friend class Backend;
  text::IntegerRange range() const;
  void step(int direction);
  void clampOnFocusLoss();
  // An arrow button held down: one step at the press, then the repeats due by the clock, none
  // at the release.
  void beginHold(int direction);
  void continueHold();
  void endHold() { holdDirection_ = 0; }
  int min_ = 0;
  int max_ = 0;
  int increment_ = 1;
  int holdDirection_ = 0;
  long long heldSince_ = 0;
  long long repeats_ = 0;
};

}  // namespace quorvane::vcl
