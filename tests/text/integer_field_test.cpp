// SPDX-License-Identifier: MIT
#include "text/integer_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace quorvane::text {
namespace {

// Lowest value, highest value and the size of one step.
constexpr IntegerRange kCash{0, 64000, 100};

TEST(IntegerField, WhatATextReadsAs) {
  const struct {
    const char* text;
    std::optional<int> integer;
  } cases[] = {
      {"100", 100},
      {"+7", 7},
      {"-50", -50},
      {"007", 7},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"12.5", std::nullopt},
      {"1e3", std::nullopt},
      {" 5", std::nullopt},
      {"99999999999999999999", 2147483647},
      {"-99999999999999999999", -2147483647 - 1},
  };
  // integerOf tells "no integer" from 0, while valueOf turns both into 0. Neither applies the
  // range: "-50" stays -50 although kCash starts at 0. Digits past int's range end at its nearest
  // limit.
  for (const auto& c : cases) {
    EXPECT_EQ(integerOf(c.text), c.integer) << c.text;
    EXPECT_EQ(valueOf(c.text, kCash), c.integer.value_or(0)) << c.text;
  }
}

// The step is added before the result is bounded: 70000 - 100 = 69900 gives 64000, where bounding
// first would give 63900.
TEST(IntegerField, StepsStayInTheRange) {
  EXPECT_EQ(steppedValue("64000", 1, kCash), 64000);
  EXPECT_EQ(steppedValue("50", -1, kCash), 0);
  EXPECT_EQ(steppedValue("", 1, kCash), 100);  // an empty field reads as 0
  EXPECT_EQ(steppedValue("12.5", 1, kCash), 100);
  EXPECT_EQ(steppedValue("70000", -1, kCash), 64000);
  EXPECT_EQ(steppedValue("2147483647", 1, kCash), 64000);  // no overflow on the way
}

// A result means the text has to be replaced by that bound; nullopt leaves it as typed, either
// because it is within the range or because it is no integer.
TEST(IntegerField, LeavingTheFieldBringsOnlyIntegersIntoTheRange) {
  EXPECT_EQ(boundOnLeaving("70000", kCash), 64000);
  EXPECT_EQ(boundOnLeaving("-5", kCash), 0);
  EXPECT_EQ(boundOnLeaving("500", kCash), std::nullopt);
  EXPECT_EQ(boundOnLeaving("12.5", kCash), std::nullopt);
  EXPECT_EQ(boundOnLeaving("", kCash), std::nullopt);
}

// Each character is judged alone, and only the separator passed in counts: the point is refused
// beside a comma, yet accepted when it is the separator itself.
TEST(IntegerField, TypingTakesDigitsSignsAndTheDecimalSeparator) {
  for (const char c : std::string_view("0123456789+-,")) EXPECT_TRUE(acceptsTyped(c, U',')) << c;
  for (const char c : std::string_view("a .\re")) EXPECT_FALSE(acceptsTyped(c, U',')) << c;
  EXPECT_FALSE(acceptsTyped(U'\u00e9', U','));
  EXPECT_TRUE(acceptsTyped(U'.', U'.'));
}

}  // namespace
}  // namespace quorvane::text
