// SPDX-License-Identifier: MIT
#include "save/patch.h"
#include "save/read_back.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "fileio/io_error.h"
#include "save/tech_tree.h"
#include "support/patch_request.h"
#include "support/save_bytes.h"

namespace quorvane::save {
namespace {

using namespace quorvane::fileio;

using namespace quorvane::testing;
using save::kFieldCounts;
using save::techtree::fieldId;
using save::techtree::techId;

// The status byte of one field. Players count from 1. A 3 means done, 2 in research and 1 not yet.
// Any id from 0 to 83 may be asked for, including those the tree lacks, so that tests can check
// that such bytes stay put.
std::uint8_t field(const SaveImage& image, int player, int id) {
  return image[fieldStatusOffset(player, id)];
}
std::uint8_t tech(const SaveImage& image, int player, int id) {
  return image[techStatusOffset(player, id)];
}

// Every field and tech id of the tree, each once.
std::set<int> treeFields() {
  // Areas count from 1 but kFieldCounts from 0, hence a - 1. Levels count from 0, so area 1 with
  // its 13 fields gives levels 0 to 12.
  std::set<int> ids;
  for (int a = 1; a <= kAreaCount; ++a) {
    for (int l = 0; l < kFieldCounts[a - 1]; ++l) ids.insert(fieldId(a, l));
  }
  return ids;
}
// Tech 93 sits in two areas, and the set folds it into one entry: 188 filled slots give 187 ids.
std::set<int> treeTechs() {
  std::set<int> ids;
  for (int a = 1; a <= kAreaCount; ++a) {
    for (int l = 0; l < kLevelCount; ++l) {
      for (int k = 1; k <= kTechSlotCount; ++k) {
        // An id of 0 marks an empty slot. Letting it in would make index 0 count as a byte the
        // patch may change.
        if (techId(a, l, k) != 0) ids.insert(techId(a, l, k));
      }
    }
  }
  return ids;
}

// All areas at level 0: every tech becomes 1, each area's first field 2 and every other field
// 1. Every area at its highest level: every tech 3 (the highest levels hold none), each area's
// last field 2 and every other field 3. Nothing else of the image moves: index 0 and the ids
// the tree lacks included.
TEST(Patch, PreWarpAndMaxedOutSetEveryFieldAndTech) {
  const struct {
    AreaLevels levels;
    bool atTheTop;
    std::uint8_t tech, field;
  } cases[] = {{kPreWarp, false, 1, 1}, {kMaxedOut, true, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atTheTop ? "Maxed Out" : "Pre Warp");
    // Every status starts at 2, which neither case expects of a tech, so a tech the patch passed
    // over would show.
    const auto before = makeSave(1, 2);
    auto image = imageOf(before);
    patchPlayers(*image, requestFor(c.levels));
    for (int a = 1; a <= kAreaCount; ++a) {
      // The one field in research is at the chosen level: index 0 for Pre Warp and, with area 1's
      // 13 fields, index 12 for Maxed Out.
      const int researching = c.atTheTop ? kFieldCounts[a - 1] - 1 : 0;
      for (int l = 0; l < kFieldCounts[a - 1]; ++l) {
        EXPECT_EQ(field(*image, 1, fieldId(a, l)), l == researching ? 2 : c.field) << a << " " << l;
      }
    }
    for (const int id : treeTechs()) EXPECT_EQ(tech(*image, 1, id), c.tech) << "tech " << id;
    // Gathers the offsets that may change. The request gives no cash, so the cash bytes are not
    // among them and must keep their values too.
    std::set<std::size_t> touched;
    for (const int id : treeFields()) touched.insert(fieldStatusOffset(1, id));
    for (const int id : treeTechs()) touched.insert(techStatusOffset(1, id));
    for (std::size_t i = 0; i < kSaveImageSize; ++i) {
      if (!touched.count(i)) {
        // ASSERT stops at the first stray byte. EXPECT could report one failure for nearly every
        // byte of the image.
        ASSERT_EQ((*image)[i], before[i]) << "offset " << i;
      }
    }
  }
}

// Advanced sets area 1 to level 5: its fields below are done, level 5's in research, those
// above not yet; the techs of levels 0 to 4 done, those from level 5 on not yet.
TEST(Patch, AdvancedSetsTheLevelsAroundEachAreasChoice) {
  auto image = imageOf(makeSave(1, 2));
  patchPlayers(*image, requestFor(kAdvanced));
  // These are the five fields of area 1 below level 5. With field 64 at level 5 and the seven
  // above it they make up the area's 13.
  for (int id : {5, 4, 22, 21, 63}) EXPECT_EQ(field(*image, 1, id), 3) << id;
  EXPECT_EQ(field(*image, 1, 64), 2);
  for (int id : {20, 9, 12, 68, 43, 59, 79}) EXPECT_EQ(field(*image, 1, id), 1) << id;
  for (int id : {66, 13, 56, 27, 144, 156}) EXPECT_EQ(tech(*image, 1, id), 3) << id;
  for (int id : {4, 17, 64, 15, 55}) EXPECT_EQ(tech(*image, 1, id), 1) << id;
  // Area 6 at level 2 and area 8 at level 2: tech 93 (area 6 level 4, area 8 level 8) is 1.
  EXPECT_EQ(tech(*image, 1, 93), 1);
}

// The arguments after the image are player, area and level. The statuses start at 9, a value the
// patch does not write, so a byte still at 9 was not touched.
TEST(Patch, ApplyLevelTouchesOnlyItsAreaAndSkipsIdsTheTreeLacks) {
  auto image = imageOf(makeSave(1, 9));
  applyLevel(*image, 1, 2, 3);
  // These eight techs lie below level 3 and the eleven after them at level 3 or above, which
  // together are all 19 of area 2.
  for (int id : {121, 167, 63, 187, 51, 191, 106, 142}) EXPECT_EQ(tech(*image, 1, id), 3) << id;
  for (int id : {19, 98, 149, 108, 113, 203, 117, 194, 202, 2, 184}) {
    EXPECT_EQ(tech(*image, 1, id), 1) << id;
  }
  // Area 2 has eight fields: three below level 3 are done, field 48 at level 3 is in research, and
  // the four above are not yet.
  for (int id : {23, 10, 3}) EXPECT_EQ(field(*image, 1, id), 3);
  EXPECT_EQ(field(*image, 1, 48), 2);
  for (int id : {54, 51, 49, 81}) EXPECT_EQ(field(*image, 1, id), 1);
  // Field 5 is area 1's first, and the tree has no field 0, 1, 30 or 75. In the next line tech 66
  // plays the same part for another area, and 0 and 30 for ids the tree lacks.
  for (int id : {0, 1, 30, 75, 5}) EXPECT_EQ(field(*image, 1, id), 9) << "field " << id;
  for (int id : {0, 30, 66}) EXPECT_EQ(tech(*image, 1, id), 9) << "tech " << id;

  // Level 12 is the highest of area 1, so its last field, 79, is in research and everything below
  // it is done.
  applyLevel(*image, 1, 1, 12);
  EXPECT_EQ(field(*image, 1, 79), 2);
  EXPECT_EQ(field(*image, 1, 59), 3);
  EXPECT_EQ(tech(*image, 1, 55), 3);
}

// A status of 0 is kept whatever the level asks for. The two presets would otherwise write 1 and
// 3, so both directions are covered.
TEST(Patch, TechWithStatusZeroStaysZero) {
  for (const AreaLevels& levels : {kPreWarp, kMaxedOut}) {
    auto image = imageOf(makeSave(1, 0));
    patchPlayers(*image, requestFor(levels));
    for (int t = 0; t <= kMaxTechId; ++t) EXPECT_EQ(tech(*image, 1, t), 0) << t;
  }
}

// Tech 93 is in area 6 at level 4 and in area 8 at level 8. Each area writes its own result to the
// same byte, and area 8's is the one that remains, so changing the order of the areas would change
// the outcome.
TEST(Patch, TechNinetyThreeEndsAsAreaEightLeavesIt) {
  // With 5 and 8, area 6 has passed level 4 and gives 3, but area 8 is only at level 8 and gives
  // 1, which stays. With 0 and 9, area 6 gives 1 and area 8 then gives 3.
  const struct {
    int area6, area8;
    std::uint8_t expected;
  } cases[] = {{5, 8, 1}, {0, 9, 3}, {6, 10, 3}, {4, 0, 1}};
  for (const auto& c : cases) {
    AreaLevels levels = kPreWarp;
    // The levels are indexed from 0, so area 6 is at index 5 and area 8 at index 7.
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
  patchPlayers(*image, requestFor(kAdvanced, 64000));
  // Collects a player's two cash bytes and every field and tech status, also for ids outside the
  // tree, so a write that went astray in one player's record makes the two lists differ.
  auto touchedBytes = [&](int p) {
    std::vector<std::uint8_t> bytes{(*image)[cashOffset(p)], (*image)[cashOffset(p) + 1]};
    for (int f = 0; f <= 83; ++f) bytes.push_back(field(*image, p, f));
    for (int t = 0; t <= kMaxTechId; ++t) bytes.push_back(tech(*image, p, t));
    return bytes;
  };
  EXPECT_EQ(touchedBytes(1), touchedBytes(2));
  // 64000 is 0xFA00, stored low byte first as 00 FA.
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
    PatchRequest request = requestFor(kMaxedOut);
    // An absent cash means that the cash is left alone. That differs from a cash of 0, which is an
    // amount to write.
    if (c.setCash) request.cash = 500;
    // Dropping the levels turns the patching of statuses off. With a player count of 0 both parts
    // are present, but there is no player to apply them to.
    if (!c.patchPlayers) request.levels.reset();
    patchPlayers(*image, request);
    EXPECT_EQ(*image, before) << c.name;
  }
  // Cash box clear: the status bytes change, the cash does not.
  auto image = imageOf(makeSave(2, 2));
  const auto before = *image;
  patchPlayers(*image, requestFor(kMaxedOut));
  // Guards the checks below: without a change somewhere, an unchanged cash would prove nothing.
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
  PatchRequest request = requestFor(kMaxedOut, 500);
  request.players = {1, 3};
  patchPlayers(*image, request);
  // The reference is the same request with no players named, which stands for all of them. The
  // result must match it everywhere except in player 2's record.
  auto expected = imageOf(makeSave(3, 2));
  patchPlayers(*expected, requestFor(kMaxedOut, 500));
  for (std::size_t i = 0; i < kSaveImageSize; ++i) {
    // Player 2's stretch runs from its own cash up to player 3's, so all that lies between the two
    // is compared with the unpatched bytes.
    const bool ofPlayer2 = i >= cashOffset(2) && i < cashOffset(3);
    ASSERT_EQ((*image)[i], ofPlayer2 ? before[i] : (*expected)[i]) << i;
  }

  image = imageOf(makeSave(3, 2));
  PatchRequest cashOnly;
  cashOnly.cash = 64000;
  patchPlayers(*image, cashOnly);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(cashOf(*image, p), 64000);
    // Puts the old cash back, so that one comparison of the whole image can show that no other
    // byte moved. It also returns the image to its starting state for the failure case below.
    setCash(*image, p, cashOf(before, p));
  }
  EXPECT_EQ(*image, before) << "nothing but the cash changed";

  // Player 2 exists and player 4 does not. The whole list has to be checked before the first
  // write, or player 2 would already be patched when the exception comes.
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
  // One below the range, one just past area 2's highest level of 7, and one past the highest level
  // of any area. None of them throws: the area is skipped.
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
  // All statuses start at 2. Since only player 2 is patched, player 1 serves as the case where the
  // statuses fit no level.
  auto image = imageOf(makeSave(3, 2));
  PatchRequest request = requestFor(kAdvanced);
  request.players = {2};
  patchPlayers(*image, request);
  // The eight numbers are those of kAdvanced, so reading back undoes the patch exactly.
  EXPECT_EQ(recordedLevels(*image, 2), (RecordedLevels{5, 4, 3, 3, 3, 2, 3, 2}));
  // Player 1 still has every status at 2: no level of any area reads back.
  EXPECT_EQ(recordedLevels(*image, 1), RecordedLevels{});
}

TEST(ReadBack, ChosenPlayersAndTheirLimits) {
  const auto image = imageOf(makeSave(3, 2));
  // An empty list means every player in the save, counted from 1.
  EXPECT_EQ(chosenPlayers(*image, {}), (std::vector<int>{1, 2, 3}));
  const std::vector<int> some{3, 1};
  // A list that is given comes back in its own order, not sorted.
  EXPECT_EQ(chosenPlayers(*image, some), some);
  // The nearest numbers outside 1 to 3 on either side.
  for (const int bad : {0, 4}) {
    const std::vector<int> players{bad};
    EXPECT_THROW(chosenPlayers(*image, players), ENoSuchPlayer) << bad;
  }
  try {
    // The count is checked even when no player is named, since the list of all players is built
    // from it.
    chosenPlayers(*imageOf(makeSave(200, 2)), {});
    FAIL() << "no failure";
  } catch (const EInvalidPlayerCount& e) {
    EXPECT_STREQ(e.what(), "Invalid player count 200");
  }
}

TEST(ReadBack, ImageFromBytesTakesTheFirstBytesAndRefusesAShortSave) {
  auto image = std::make_unique<SaveImage>();
  std::vector<std::uint8_t> bytes = makeSave(1, 2);
  // One byte more than the image holds. It must be ignored and not cause a failure.
  bytes.push_back(0xEE);
  fillImage(*image, bytes);
  EXPECT_TRUE(std::equal(image->begin(), image->end(), bytes.begin()));
  // Takes off the extra byte and one of the image's own, leaving the save a single byte short.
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
