// SPDX-License-Identifier: MIT
// The spin edit's rules, the same on every toolkit: what the text reads as, the steps of the
// arrows and their repeats while held, what typing takes, and the bounds on losing the focus.

#include "vcl/spin.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

namespace quorvane::vcl {

namespace {

// The text as a decimal integer: an optional sign and digits, however many; a number past the
// range of int is brought to its nearer end, so that it is still a number (and becomes the
// bound on losing the focus). Anything else is none.
std::optional<long long> parseInteger(const std::string& text) {
  std::size_t start = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    start = 1;
  }
  if (start == text.size()) return std::nullopt;
  constexpr long long kPastInt = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  long long value = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = std::min(value * 10 + (text[i] - '0'), kPastInt);
  }
  return std::clamp<long long>(negative ? -value : value, std::numeric_limits<int>::min(),
                               std::numeric_limits<int>::max());
}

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

int TSpinEdit::Value() const {
  const std::optional<long long> value = parseInteger(Text());
  return value ? static_cast<int>(*value) : min_;
}

void TSpinEdit::SetRange(int minValue, int maxValue) {
  min_ = minValue;
  max_ = maxValue;
}

bool TSpinEdit::acceptsCharacter(char32_t c, char32_t decimalSeparator) {
  return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == decimalSeparator;
}

void TSpinEdit::step(int direction) {
  const long long next =
      static_cast<long long>(Value()) + direction * static_cast<long long>(increment_);
  SetValue(static_cast<int>(std::clamp<long long>(next, min_, max_)));
}

void TSpinEdit::clampOnFocusLoss() {
  const std::optional<long long> value = parseInteger(Text());
  if (value && (*value < min_ || *value > max_))
    SetValue(static_cast<int>(std::clamp<long long>(*value, min_, max_)));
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
