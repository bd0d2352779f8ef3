// SPDX-License-Identifier: MIT
#include "save/patch.h"

namespace quorvane::save {

namespace {

inline constexpr std::uint8_t kDone = 3;
inline constexpr std::uint8_t kResearching = 2;
inline constexpr std::uint8_t kNotYet = 1;

bool isLevelOfArea(const TechIdSource& ids, int area, int level) {
  return level >= 0 && level < kLevelCount && ids.fieldId(area, level) != 0;
}

// One status byte a patch writes, at its offset in player 1's record. A tech's is written only
// where the player's record already holds that tech (a status other than 0).
struct StatusWrite {
  std::size_t offset;
  std::uint8_t value;
  bool onlyWhereHeld;
};

// The writes of level `level` of `area`, in the five passes: the techs below the level done,
// the others not yet; the fields below it done, its own in research, the others not yet.
void addLevelWrites(std::vector<StatusWrite>& writes, int area, int level,
                    const TechIdSource& ids) {
  if (!isLevelOfArea(ids, area, level)) return;
  // Id 0 is an empty cell; ids past the arrays belong to no cell of the tree.
  auto techs = [&](int l, std::uint8_t value) {
    for (int k = 1; k <= kTechSlotCount; ++k) {
      const int id = ids.techId(area, l, k);
      if (id != 0 && id <= kMaxTechId) writes.push_back({techStatusOffset(1, id), value, true});
    }
  };
  auto field = [&](int l, std::uint8_t value) {
    const int id = ids.fieldId(area, l);
    if (id != 0 && id <= kMaxFieldId) writes.push_back({fieldStatusOffset(1, id), value, false});
  };
  for (int l = 0; l < level; ++l) techs(l, kDone);
  for (int l = level; l < kLevelCount; ++l) techs(l, kNotYet);
  for (int l = 0; l < level; ++l) field(l, kDone);
  field(level, kResearching);
  for (int l = level + 1; l < kLevelCount; ++l) field(l, kNotYet);
}

// The writes of the eight levels, area 1 to 8 in order.
std::vector<StatusWrite> levelWrites(const AreaLevels& levels, const TechIdSource& ids) {
  std::vector<StatusWrite> writes;
  writes.reserve(std::size_t{kAreaCount} * kLevelCount * (kTechSlotCount + 1));
  for (int area = 1; area <= kAreaCount; ++area)
    addLevelWrites(writes, area, levels[area - 1], ids);
  return writes;
}

// The writes in order into one player's record: where a tech stands in two areas, the later
// area's write is the one that stays.
void applyWrites(SaveImage& image, int player, std::span<const StatusWrite> writes) {
  const std::size_t base = playerBase(player);
  for (const StatusWrite& write : writes) {
    std::uint8_t& status = image[base + write.offset];
    if (!write.onlyWhereHeld || status != 0) status = write.value;
  }
}

}  // namespace

void applyLevel(SaveImage& image, int player, int area, int level, const TechIdSource& ids) {
  std::vector<StatusWrite> writes;
  addLevelWrites(writes, area, level, ids);
  applyWrites(image, player, writes);
}

void applyLevels(SaveImage& image, int player, const AreaLevels& levels, const TechIdSource& ids) {
  applyWrites(image, player, levelWrites(levels, ids));
}

PatchRequest requestOfSwitches(int slot, bool patchPlayers, const AreaLevels& levels,
                               std::optional<std::uint16_t> cash) {
  PatchRequest request;
  request.slot = slot;
  if (patchPlayers) {
    request.levels = levels;
    request.cash = cash;
  }
  return request;
}

std::vector<int> chosenPlayers(const SaveImage& image, std::span<const int> players) {
  const int count = playerCount(image);
  if (count > kMaxPlayers) throw EInvalidPlayerCount(count);
  for (const int player : players) {
    if (player < 1 || player > count) throw ENoSuchPlayer(player, count);
  }
  std::vector<int> chosen(players.begin(), players.end());
  if (players.empty()) {
    for (int player = 1; player <= count; ++player) chosen.push_back(player);
  }
  return chosen;
}

void patchPlayers(SaveImage& image, const PatchRequest& request, const TechIdSource& ids) {
  if (!request.levels && !request.cash) return;
  const std::vector<int> players = chosenPlayers(image, request.players);
  // The same writes for every player: worked out from the tree once, not once per player.
  const std::vector<StatusWrite> writes =
      request.levels ? levelWrites(*request.levels, ids) : std::vector<StatusWrite>{};
  for (const int player : players) {
    applyWrites(image, player, writes);
    if (request.cash) setCash(image, player, *request.cash);
  }
}

std::optional<int> recordedLevel(const SaveImage& image, int player, int area,
                                 const TechIdSource& ids) {
  std::optional<int> level;
  for (int l = 0; l < kLevelCount; ++l) {
    const int id = ids.fieldId(area, l);
    if (id == 0) continue;
    const std::uint8_t status = image[fieldStatusOffset(player, id)];
    if (status == kResearching && !level) {
      level = l;
    } else if (status != (level ? kNotYet : kDone)) {
      return std::nullopt;
    }
  }
  return level;
}

RecordedLevels recordedLevels(const SaveImage& image, int player, const TechIdSource& ids) {
  RecordedLevels levels;
  for (int area = 1; area <= kAreaCount; ++area)
    levels[area - 1] = recordedLevel(image, player, area, ids);
  return levels;
}

}  // namespace quorvane::save
