// SPDX-License-Identifier: MIT
#include "save/patch.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "fileio/io_error.h"
#include "save/tech_tree.h"
#include "support/save_bytes.h"

namespace quorvane::save {
namespace {

using namespace quorvane::fileio;

using quorvane::testing::makeSave;
using save::kFieldCounts;
using save::techtree::fieldId;
using save::techtree::techId;

const AreaLevels kPreWarp{0, 0, 0, 0, 0, 0, 0, 0};
const AreaLevels kAverage{0, 1, 1, 1, 2, 0, 0, 0};
const AreaLevels kAdvanced{5, 4, 3, 3, 3, 2, 3, 2};
const AreaLevels kMaxedOut{12, 7, 9, 11, 9, 6, 8, 10};

std::unique_ptr<SaveImage> imageOf(const std::vector<std::uint8_t>& bytes) {
  auto image = std::make_unique<SaveImage>();
  std::copy(bytes.begin(), bytes.end(), image->begin());
  return image;
}

std::uint8_t field(const SaveImage& image, int player, int id) {
  return image[fieldStatusOffset(player, id)];
}
std::uint8_t tech(const SaveImage& image, int player, int id) {
  return image[techStatusOffset(player, id)];
}

// The status a tech and a field must have after the patch, from where they stand in the tree
// relative to the chosen level of their area.
struct Expected {
  std::map<int, std::uint8_t> fields;
  std::map<int, std::uint8_t> techs;  // for a tech whose status was not 0
};
Expected expectedFor(const AreaLevels& levels) {
  Expected e;
  for (int a = 1; a <= kAreaCount; ++a) {
    const int s = levels[a - 1];
    for (int l = 0; l < kFieldCounts[a - 1]; ++l) {
      e.fields[fieldId(a, l)] = l < s ? 3 : l == s ? 2 : 1;
      for (int k = 1; k <= kTechSlotCount; ++k) {
        if (techId(a, l, k) != 0) {
          e.techs[techId(a, l, k)] = l < s ? 3 : 1;  // area 8 comes last and wins for 93
        }
      }
    }
  }
  return e;
}

PatchRequest requestFor(const AreaLevels& levels, bool setCash = false, int cash = 0) {
  PatchRequest request;
  request.levels = levels;
  if (setCash) request.cash = static_cast<std::uint16_t>(cash);
  return request;
}

TEST(Patch, EveryPresetRowGivesEachFieldAndTechItsStatus) {
  for (const AreaLevels& levels : {kPreWarp, kAverage, kAdvanced, kMaxedOut}) {
    const auto before = makeSave(1, 2);
    auto image = imageOf(before);
    patchPlayers(*image, requestFor(levels));
    const Expected e = expectedFor(levels);
    for (const auto& [id, status] : e.fields)
      EXPECT_EQ(field(*image, 1, id), status) << "field " << id;
    for (const auto& [id, status] : e.techs)
      EXPECT_EQ(tech(*image, 1, id), status) << "tech " << id;
    // Nothing else of the image moved: ids the tree does not hold and index 0 included.
    std::set<std::size_t> touched;
    for (const auto& [id, s] : e.fields) touched.insert(fieldStatusOffset(1, id));
    for (const auto& [id, s] : e.techs) touched.insert(techStatusOffset(1, id));
    for (std::size_t i = 0; i < kSaveImageSize; ++i) {
      if (!touched.count(i)) {
        ASSERT_EQ((*image)[i], before[i]) << "offset " << i;
      }
    }
  }
}

TEST(Patch, PresetEdgesOfTheTree) {
  auto image = imageOf(makeSave(1, 2));
  patchPlayers(*image, requestFor(kMaxedOut));
  for (int a = 1; a <= kAreaCount; ++a) {
    for (int l = 0; l < kFieldCounts[a - 1]; ++l) {
      EXPECT_EQ(field(*image, 1, fieldId(a, l)), l == kFieldCounts[a - 1] - 1 ? 2 : 3);
    }
  }
  patchPlayers(*image, requestFor(kPreWarp));
  EXPECT_EQ(field(*image, 1, 5), 2);   // area 1, level 0
  EXPECT_EQ(field(*image, 1, 79), 1);  // area 1, level 12
  EXPECT_EQ(tech(*image, 1, 66), 1);
}

TEST(Patch, ApplyLevelTouchesOnlyItsAreaAndSkipsIdsTheTreeLacks) {
  auto image = imageOf(makeSave(1, 9));
  applyLevel(*image, 1, 2, 3);
  for (int id : {121, 167, 63, 187, 51, 191, 106, 142}) EXPECT_EQ(tech(*image, 1, id), 3) << id;
  for (int id : {19, 98, 149, 108, 113, 203, 117, 194, 202, 2, 184}) {
    EXPECT_EQ(tech(*image, 1, id), 1) << id;
  }
  for (int id : {23, 10, 3}) EXPECT_EQ(field(*image, 1, id), 3);
  EXPECT_EQ(field(*image, 1, 48), 2);
  for (int id : {54, 51, 49, 81}) EXPECT_EQ(field(*image, 1, id), 1);
  for (int id : {0, 1, 30, 75, 5}) EXPECT_EQ(field(*image, 1, id), 9) << "field " << id;
  for (int id : {0, 30, 66}) EXPECT_EQ(tech(*image, 1, id), 9) << "tech " << id;

  applyLevel(*image, 1, 1, 12);
  EXPECT_EQ(field(*image, 1, 79), 2);
  EXPECT_EQ(field(*image, 1, 59), 3);
  EXPECT_EQ(tech(*image, 1, 55), 3);
}

TEST(Patch, TechWithStatusZeroStaysZero) {
  for (const AreaLevels& levels : {kPreWarp, kMaxedOut}) {
    auto image = imageOf(makeSave(1, 0));
    patchPlayers(*image, requestFor(levels));
    for (int t = 0; t <= kMaxTechId; ++t) EXPECT_EQ(tech(*image, 1, t), 0) << t;
  }
}

TEST(Patch, TechNinetyThreeEndsAsAreaEightLeavesIt) {
  const struct {
    int area6, area8;
    std::uint8_t expected;
  } cases[] = {{5, 8, 1}, {0, 9, 3}, {6, 10, 3}, {4, 0, 1}};
  for (const auto& c : cases) {
    AreaLevels levels = kPreWarp;
    levels[5] = c.area6;
    levels[7] = c.area8;
    auto image = imageOf(makeSave(1, 2));
    patchPlayers(*image, requestFor(levels));
    EXPECT_EQ(tech(*image, 1, 93), c.expected) << c.area6 << "," << c.area8;
  }
}

TEST(Patch, EveryPlayerGetsTheSameBytesAndTheCash) {
  auto image = imageOf(makeSave(2, 2));
  const auto before = *image;
  patchPlayers(*image, requestFor(kAdvanced, true, 64000));
  auto touchedBytes = [&](int p) {
    std::vector<std::uint8_t> bytes{(*image)[cashOffset(p)], (*image)[cashOffset(p) + 1]};
    for (int f = 0; f <= 83; ++f) bytes.push_back(field(*image, p, f));
    for (int t = 0; t <= kMaxTechId; ++t) bytes.push_back(tech(*image, p, t));
    return bytes;
  };
  EXPECT_EQ(touchedBytes(1), touchedBytes(2));
  EXPECT_EQ((*image)[cashOffset(2)], 0x00);
  EXPECT_EQ((*image)[cashOffset(2) + 1], 0xFA);
  // Player 3 is not in the save and keeps its bytes.
  for (std::size_t i = 0; i < 433; ++i) {
    EXPECT_EQ((*image)[cashOffset(3) + i], before[cashOffset(3) + i]);
  }
}

TEST(Patch, SwitchesAndCountsThatChangeNothing) {
  const struct {
    const char* name;
    int players;
    bool patchPlayers;
    bool setCash;
  } cases[] = {
      {"neither levels nor cash (the window's tech change box clear)", 2, false, false},
      {"player count 0", 0, true, true},
  };
  for (const auto& c : cases) {
    auto image = imageOf(makeSave(c.players, 2));
    const auto before = *image;
    PatchRequest request = requestFor(kMaxedOut, c.setCash, 500);
    if (!c.patchPlayers) request.levels.reset();
    patchPlayers(*image, request);
    EXPECT_EQ(*image, before) << c.name;
  }
  // Cash box clear: the status bytes change, the cash does not.
  auto image = imageOf(makeSave(2, 2));
  const auto before = *image;
  patchPlayers(*image, requestFor(kMaxedOut, false, 500));
  EXPECT_NE(*image, before);
  for (int p : {1, 2}) {
    EXPECT_EQ((*image)[cashOffset(p)], before[cashOffset(p)]);
    EXPECT_EQ((*image)[cashOffset(p) + 1], before[cashOffset(p) + 1]);
  }
}

// A request may name players, and may give cash without levels: only those bytes change.
TEST(Patch, OnlyTheListedPlayersAndWhatTheRequestGivesChange) {
  const auto before = *imageOf(makeSave(3, 2));
  auto image = imageOf(makeSave(3, 2));
  PatchRequest request = requestFor(kMaxedOut, true, 500);
  request.players = {1, 3};
  patchPlayers(*image, request);
  auto expected = imageOf(makeSave(3, 2));
  patchPlayers(*expected, requestFor(kMaxedOut, true, 500));
  for (std::size_t i = 0; i < kSaveImageSize; ++i) {
    const bool ofPlayer2 = i >= cashOffset(2) && i < cashOffset(3);
    ASSERT_EQ((*image)[i], ofPlayer2 ? before[i] : (*expected)[i]) << i;
  }

  image = imageOf(makeSave(3, 2));
  PatchRequest cashOnly;
  cashOnly.cash = 64000;
  patchPlayers(*image, cashOnly);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(cashOf(*image, p), 64000);
    setCash(*image, p, cashOf(before, p));
  }
  EXPECT_EQ(*image, before) << "nothing but the cash changed";

  request.players = {2, 4};
  try {
    patchPlayers(*image, request);
    FAIL() << "no failure";
  } catch (const ENoSuchPlayer& e) {
    EXPECT_STREQ(e.what(), "Player 4 is not in the save, which has 3 players");
  }
  EXPECT_EQ(*image, before);
}

TEST(Patch, LevelOutsideTheAreaLeavesThatAreaUntouched) {
  for (int bad : {-1, 8, 13}) {
    AreaLevels levels = kAverage;
    levels[1] = bad;  // area 2 has levels 0..7
    auto image = imageOf(makeSave(1, 9));
    patchPlayers(*image, requestFor(levels));
    for (int l = 0; l < 8; ++l) EXPECT_EQ(field(*image, 1, fieldId(2, l)), 9) << bad;
    EXPECT_EQ(field(*image, 1, fieldId(1, 0)), 2);  // the other areas are patched
  }
}

TEST(ReadBack, RecordedLevelsAreThoseThePatchWrote) {
  auto image = imageOf(makeSave(3, 2));
  PatchRequest request = requestFor(kAdvanced);
  request.players = {2};
  patchPlayers(*image, request);
  EXPECT_EQ(recordedLevels(*image, 2), (RecordedLevels{5, 4, 3, 3, 3, 2, 3, 2}));
  // Player 1 still has every status at 2: no level of any area reads back.
  EXPECT_EQ(recordedLevels(*image, 1), RecordedLevels{});
}

TEST(ReadBack, ChosenPlayersAndTheirLimits) {
  const auto image = imageOf(makeSave(3, 2));
  EXPECT_EQ(chosenPlayers(*image, {}), (std::vector<int>{1, 2, 3}));
  const std::vector<int> some{3, 1};
  EXPECT_EQ(chosenPlayers(*image, some), some);
  for (const int bad : {0, 4}) {
    const std::vector<int> players{bad};
    EXPECT_THROW(chosenPlayers(*image, players), ENoSuchPlayer) << bad;
  }
  try {
    chosenPlayers(*imageOf(makeSave(200, 2)), {});
    FAIL() << "no failure";
  } catch (const EInvalidPlayerCount& e) {
    EXPECT_STREQ(e.what(), "Invalid player count 200");
  }
}

TEST(ReadBack, ImageFromBytesTakesTheFirstBytesAndRefusesAShortSave) {
  auto image = std::make_unique<SaveImage>();
  std::vector<std::uint8_t> bytes = makeSave(1, 2);
  bytes.push_back(0xEE);
  fillImage(*image, bytes);
  EXPECT_TRUE(std::equal(image->begin(), image->end(), bytes.begin()));
  bytes.resize(kSaveImageSize - 1);
  try {
    fillImage(*image, bytes);
    FAIL() << "no failure";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), 100);
    EXPECT_STREQ(e.what(), "Read beyond end of file");
  }
}

}  // namespace
}  // namespace quorvane::save
