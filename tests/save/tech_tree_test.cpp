// SPDX-License-Identifier: MIT
#include "save/tech_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quorvane::save {
namespace {

using techtree::fieldId;
using techtree::techId;

// Counts the slots with a tech, 0 being an empty one. It looks at every slot and does not stop at
// a gap, so the count holds even if the slots are not filled in order.
int filledSlots(int area, int level) {
  int n = 0;
  for (int k = 1; k <= kTechSlotCount; ++k) n += techId(area, level, k) != 0;
  return n;
}

TEST(TechTree, FieldsRunWithoutGapFromLevelZeroAndTheLastHasNoTechs) {
  // The eight counts add up to 80, the number of field ids found below.
  const std::array<int, kAreaCount> expectedCounts{13, 8, 10, 12, 10, 7, 9, 11};
  EXPECT_EQ(kFieldCounts, expectedCounts);
  for (int a = 1; a <= kAreaCount; ++a) {
    const int n = kFieldCounts[a - 1];
    // Goes on past the area's own last level, so that the unused cells of the table are checked to
    // be 0 as well.
    for (int l = 0; l < kLevelCount; ++l) {
      SCOPED_TRACE(testing::Message() << "area " << a << " level " << l);
      if (l < n) {
        EXPECT_NE(fieldId(a, l), 0);
        if (l == n - 1) {
          // Since the last level holds no tech, choosing it makes every tech of the area done. A
          // tech placed there could not become done through this area.
          EXPECT_EQ(filledSlots(a, l), 0);
        } else {
          EXPECT_GE(filledSlots(a, l), 1);
        }
      } else {
        EXPECT_EQ(fieldId(a, l), 0);
        EXPECT_EQ(filledSlots(a, l), 0);
      }
    }
  }
}

TEST(TechTree, SlotsFillFromSlotOneAndOnlyTwoLevelsHoldFourTechs) {
  std::set<std::pair<int, int>> fourTechLevels;
  std::map<int, int> fieldsByTechCount;
  for (int a = 1; a <= kAreaCount; ++a) {
    for (int l = 0; l < kLevelCount; ++l) {
      // Starts at slot 2 because each filled slot is checked against the one before it.
      for (int k = 2; k <= kTechSlotCount; ++k) {
        if (techId(a, l, k) != 0) {
          EXPECT_NE(techId(a, l, k - 1), 0) << "area " << a << " level " << l << " slot " << k;
        }
      }
      if (filledSlots(a, l) == 4) fourTechLevels.insert({a, l});
      // Counts only levels that have a field. The unused cells would otherwise swell the entry for
      // 0 techs.
      if (fieldId(a, l) != 0) ++fieldsByTechCount[filledSlots(a, l)];
    }
  }
  EXPECT_EQ(fourTechLevels, (std::set<std::pair<int, int>>{{2, 0}, {6, 4}}));
  // The fields add up to 8 + 6 + 18 + 46 + 2 = 80, with the 8 being the last field of each area.
  // The techs are 6 + 36 + 138 + 8 = 188, as counted in the test of the tech ids.
  EXPECT_EQ(fieldsByTechCount, (std::map<int, int>{{0, 8}, {1, 6}, {2, 18}, {3, 46}, {4, 2}}));
}

TEST(TechTree, EveryFieldIdFrom2To83ButThirtyAndSeventyFiveOccursOnce) {
  // A multiset keeps repeats, so an id used twice makes the comparison fail where a set would hide
  // it.
  std::multiset<int> ids;
  for (int a = 1; a <= kAreaCount; ++a) {
    for (int l = 0; l < kLevelCount; ++l) {
      if (fieldId(a, l) != 0) ids.insert(fieldId(a, l));
    }
  }
  std::multiset<int> expected;
  for (int f = 2; f <= 83; ++f) {
    if (f != 30 && f != 75) expected.insert(f);
  }
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ids.size(), 80u);
}

TEST(TechTree, TechIdsCoverAllButSixteenAndOnlyNinetyThreeTwice) {
  std::map<int, std::vector<std::pair<int, int>>> places;  // id -> (area, level)
  std::map<int, int> perArea;
  int filled = 0;
  for (int a = 1; a <= kAreaCount; ++a) {
    for (int l = 0; l < kLevelCount; ++l) {
      for (int k = 1; k <= kTechSlotCount; ++k) {
        const int t = techId(a, l, k);
        if (t == 0) continue;
        EXPECT_LE(t, 203);
        ++filled;
        ++perArea[a];
        places[t].push_back({a, l});
      }
    }
  }
  // 188 slots hold 187 different ids because one id is there twice. The counts per area below add
  // up to the same 188.
  EXPECT_EQ(filled, 188);
  EXPECT_EQ(places.size(), 187u);
  EXPECT_EQ(perArea, (std::map<int, int>{
                         {1, 33}, {2, 19}, {3, 24}, {4, 29}, {5, 26}, {6, 10}, {7, 17}, {8, 30}}));
  for (const auto& [id, where] : places) {
    if (id != 93) {
      EXPECT_EQ(where.size(), 1u) << "tech " << id;
    }
  }
  // The places are in the order of the loops, area 6 before area 8. The patch relies on this tech
  // being in both areas, where the later one decides its status.
  EXPECT_EQ(places[93], (std::vector<std::pair<int, int>>{{6, 4}, {8, 8}}));
  EXPECT_EQ(techId(6, 4, 4), 93);
  EXPECT_EQ(techId(8, 8, 2), 93);

  std::set<int> unused;
  for (int t = 1; t <= 203; ++t) {
    // Uses count because the index operator would add an empty entry for each id it does not find.
    // 203 ids less the 187 in use leave the 16 listed.
    if (!places.count(t)) unused.insert(t);
  }
  EXPECT_EQ(unused, (std::set<int>{30, 32, 40, 45, 47, 92, 103, 123, 125, 145, 150, 153, 165, 166,
                                   168, 201}));
}

TEST(TechTree, SpotChecksAgainstTheGameTree) {
  // A few cells read straight off the game's tree, so that a shifted row cannot hide behind
  // invariants that still hold.
  EXPECT_EQ(fieldId(1, 0), 5);
  // The highest levels of three areas come first, then the first and last slots of area 2's level
  // 0, so a shift along a row or between rows would show.
  EXPECT_EQ(fieldId(1, 12), 79);
  EXPECT_EQ(fieldId(2, 7), 81);
  EXPECT_EQ(fieldId(8, 10), 80);
  EXPECT_EQ(techId(2, 0, 1), 121);
  EXPECT_EQ(techId(2, 0, 4), 187);
  EXPECT_EQ(techId(3, 0, 1), 58);
  EXPECT_EQ(techId(5, 8, 3), 139);
  EXPECT_EQ(techId(8, 9, 3), 129);
}

}  // namespace
}  // namespace quorvane::save
