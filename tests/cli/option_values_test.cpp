// SPDX-License-Identifier: MIT
#include "cli/option_values.h"

#include <gtest/gtest.h>

#include <climits>

namespace quorvane::cli {
namespace {

TEST(ParseDecimal, TakesDecimalDigitsOnly) {
  const struct {
    const char* text;
    std::optional<long long> value;
  } cases[] = {
      {"0", 0},
      {"7", 7},
      {"010", 10},  // leading zeros are decimal, not octal
      {"064000", 64000},
      {"", std::nullopt},
      {"0x1", std::nullopt},
      {"1e1", std::nullopt},
      {"+5", std::nullopt},
      {"-1", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1.0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDecimal(c.text), c.value) << "'" << c.text << "'";
  // Digits too many for any range read as a number past every range, so they are refused as
  // out of range rather than wrapping around into it.
  EXPECT_GT(parseDecimal("99999999999999999999999").value_or(0), INT_MAX);
  EXPECT_GT(parseDecimal("000000000000000000000000000000000000000000000000001000000000000"),
            INT_MAX);
}

const CommandSpec kCommand{"patch", "", {{"--player", "LIST", ""}, {"--cash", "V", ""}}};

CommandWords wordsOf(const std::vector<std::string>& words) {
  return *readCommandWords(kCommand, "quorvane-cli", words);
}

// The usage error a step gives, or "" where it succeeds.
template <typename Step>
std::string errorOf(Step step) {
  try {
    step();
  } catch (const UsageError& e) {
    return e.message;
  }
  return "";
}

TEST(DecimalOption, NamesTheOptionAndTheValueItRefuses) {
  const CommandWords words = wordsOf({});
  EXPECT_EQ(decimalOption(words, "--cash", "064000", 0, 64000), 64000);
  EXPECT_EQ(errorOf([&] { decimalOption(words, "--cash", "64001", 0, 64000); }),
            "--cash: '64001' is not in 0..64000");
  EXPECT_EQ(errorOf([&] { decimalOption(words, "--cash", "0x10", 0, 64000); }),
            "--cash: '0x10' is not a decimal number");
}

TEST(PlayersOption, ReadsListsAndRangesInPlayerOrder) {
  const struct {
    const char* list;
    std::vector<int> players;
    const char* error;  // "" where the list is taken
  } cases[] = {
      {"3", {3}, ""},
      {"3,1", {1, 3}, ""},
      {"2-5,4", {2, 3, 4, 5}, ""},
      {"027", {27}, ""},
      {"1-1", {1}, ""},
      {"", {}, "--player: '' is not a list of players such as 1,3 or 2-5"},
      {"1,", {}, "--player: '1,' is not a list of players such as 1,3 or 2-5"},
      {"-3", {}, "--player: '-3' is not a list of players such as 1,3 or 2-5"},
      {"5-2", {}, "--player: the range '5-2' runs backwards"},
      {"0", {}, "--player: '0' is not in 1..27"},
      {"28", {}, "--player: '28' is not in 1..27"},
      {"+1", {}, "--player: '+1' is not a decimal number"},
      {"1-x", {}, "--player: 'x' is not a decimal number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const CommandWords words = wordsOf({"--player", c.list});
    std::vector<int> players;
    EXPECT_EQ(errorOf([&] { players = playersOption(words); }), c.error);
    EXPECT_EQ(players, c.players);
  }
  EXPECT_TRUE(playersOption(wordsOf({})).empty());  // none listed: every player
}

}  // namespace
}  // namespace quorvane::cli
