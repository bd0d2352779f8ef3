// SPDX-License-Identifier: MIT
#include "text/integer_field.h"

#include <algorithm>
#include <limits>

namespace quorvane::text {

// Reads a field's text as a number and fits it to a range. The value, the step and the bound on
// leaving all start from integerOf, so they agree on which texts are numbers. acceptsTyped judges
// single characters only, so "1+2" can be typed and still reads as none.
std::optional<int> integerOf(std::string_view text) {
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
    // Capping at one past the largest int keeps a long run of digits from overflowing, yet lets
    // -2147483648 come out exactly.
    value = std::min(value * 10 + (text[i] - '0'), kPastInt);
  }
  return static_cast<int>(std::clamp<long long>(
      negative ? -value : value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int valueOf(std::string_view text, const IntegerRange& range) {
  return integerOf(text).value_or(range.min);
}

int steppedValue(std::string_view text, int direction, const IntegerRange& range) {
  // Widened so that a step from either end of int cannot overflow before the clamp.
  const long long next = static_cast<long long>(valueOf(text, range)) +
                         direction * static_cast<long long>(range.increment);
  return static_cast<int>(std::clamp<long long>(next, range.min, range.max));
}

std::optional<int> boundOnLeaving(std::string_view text, const IntegerRange& range) {
  const std::optional<int> value = integerOf(text);
  if (!value || (*value >= range.min && *value <= range.max)) return std::nullopt;
  return std::clamp(*value, range.min, range.max);
}

bool acceptsTyped(char32_t c, char32_t decimalSeparator) {
  return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == decimalSeparator;
}

}  // namespace quorvane::text
