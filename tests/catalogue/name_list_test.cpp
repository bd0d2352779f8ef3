// SPDX-License-Identifier: MIT
#include "catalogue/name_list.h"

#include <gtest/gtest.h>

#include "catalogue/line_rule_cases.h"

namespace quorvane::catalogue {
namespace {

TEST(NameList, LineRules) {
  for (const auto& c : lineRuleCases()) EXPECT_EQ(parseNameList(c.bytes), c.lines) << c.name;
}

TEST(NameList, IdsPastTheLastLineAndIdZeroHaveTheEmptyName) {
  const Lines lines = parseNameList("F1\r\nF2\r\nF3");
  EXPECT_EQ(nameOfId(lines, 0), "");
  EXPECT_EQ(nameOfId(lines, 1), "F1");
  EXPECT_EQ(nameOfId(lines, 3), "F3");
  EXPECT_EQ(nameOfId(lines, 4), "");
  EXPECT_EQ(nameOfId(lines, 83), "");
  // A list of line feeds alone is one line: every other id is unnamed.
  const Lines lfOnly = parseNameList("F1\nF2\nF3\n");
  EXPECT_EQ(nameOfId(lfOnly, 1), "F1\nF2\nF3\n");
  EXPECT_EQ(nameOfId(lfOnly, 2), "");
}

}  // namespace
}  // namespace quorvane::catalogue
