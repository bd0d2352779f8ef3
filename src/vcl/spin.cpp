// SPDX-License-Identifier: MIT
// The spin edit's rules, the same on every toolkit: what the text reads as, the steps of the
// arrows and their repeats while held, what typing takes, and the bounds on losing the focus.

#include "vcl/spin.h"

#include <chrono>

#include "text/integer_field.h"

namespace quorvane::vcl {

namespace {

std::function<long long()>& repeatClock() {
  static std::function<long long()> clock;
  return clock;
}

long long nowInMilliseconds() {
  if (repeatClock()) return repeatClock()();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr long long kFirstRepeatMs = 400;
constexpr long long kRepeatMs = 100;

}  // namespace

void TSpinEdit::SetClockForTests(std::function<long long()> milliseconds) {
  repeatClock() = std::move(milliseconds);
}

text::IntegerRange TSpinEdit::range() const {
  return {min_, max_, increment_};
}

int TSpinEdit::Value() const {
  return text::valueOf(Text(), range());
}

void TSpinEdit::SetRange(int minValue, int maxValue) {
  min_ = minValue;
  max_ = maxValue;
}

void TSpinEdit::step(int direction) {
  SetValue(text::steppedValue(Text(), direction, range()));
}

void TSpinEdit::clampOnFocusLoss() {
  if (const std::optional<int> bound = text::boundOnLeaving(Text(), range())) SetValue(*bound);
}

void TSpinEdit::beginHold(int direction) {
  holdDirection_ = direction;
  heldSince_ = nowInMilliseconds();
  repeats_ = 0;
  step(direction);
}

// The repeats due are counted from the time of the press, so that a late tick catches up
// instead of shifting the rest.
void TSpinEdit::continueHold() {
  const long long held = nowInMilliseconds() - heldSince_;
  const long long due = held < kFirstRepeatMs ? 0 : 1 + (held - kFirstRepeatMs) / kRepeatMs;
  while (holdDirection_ != 0 && repeats_ < due) {
    ++repeats_;
    step(holdDirection_);
  }
}

}  // namespace quorvane::vcl
