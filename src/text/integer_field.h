// SPDX-License-Identifier: MIT
#pragma once

// The rules of an edit field that holds an integer within a range and steps it with two
// arrows: what its text reads as, what a step gives, what typing takes, and the bound it falls
// back to when the field is left. The window's spin edit and the web page's cash field both
// follow them.

#include <optional>
#include <string_view>

namespace quorvane::text {

struct IntegerRange {
  int min = 0;
  int max = 0;
  int increment = 1;
};

// The text as a decimal integer: an optional sign and digits, however many, a number past the
// range of int brought to its nearer end (so that it is still a number, and becomes the bound
// when the field is left). Anything else (empty, a lone sign, a fraction, letters) is none.
std::optional<int> integerOf(std::string_view text);

// What the field's value reads as: the integer, or the range's minimum for any other text.
int valueOf(std::string_view text, const IntegerRange& range);

// The value after one step up (direction 1) or down (-1) from the text's value, brought into
// the range.
int steppedValue(std::string_view text, int direction, const IntegerRange& range);

// The text the field gets when it is left: the nearer bound for an integer outside the range;
// none (the text stays) for an integer inside it and for a text that is no integer.
std::optional<int> boundOnLeaving(std::string_view text, const IntegerRange& range);

// Whether a typed character (not a control key) is taken: the digits, "+", "-" and the
// locale's decimal separator. Any other is refused, Enter included.
bool acceptsTyped(char32_t c, char32_t decimalSeparator);

}  // namespace quorvane::text
