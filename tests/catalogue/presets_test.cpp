// SPDX-License-Identifier: MIT
#include "catalogue/presets.h"

#include <gtest/gtest.h>

namespace quorvane::catalogue {
namespace {

TEST(Presets, RecordedLevelsMatchOnlyWhenEveryAreaIsKnown) {
  save::RecordedLevels known{5, 4, 3, 3, 3, 2, 3, 2};
  ASSERT_TRUE(matchingPreset(known));
  EXPECT_EQ(matchingPreset(known)->caption, "Advanced");
  save::RecordedLevels oneUnknown = known;
  // An area without a readable level makes the whole match fail, although the other seven still
  // fit Advanced.
  oneUnknown[7].reset();
  EXPECT_FALSE(matchingPreset(oneUnknown));
  // Here only the last area differs, 3 where Advanced has 2.
  EXPECT_FALSE(matchingPreset(save::RecordedLevels{5, 4, 3, 3, 3, 2, 3, 3}));
}

}  // namespace
}  // namespace quorvane::catalogue
