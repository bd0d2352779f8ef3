// SPDX-License-Identifier: MIT
#include "save/patch.h"

#include <cstring>

namespace quorvane::save {

namespace {

inline constexpr std::uint8_t kDone = 3;
inline constexpr std::uint8_t kResearching = 2;
inline constexpr std::uint8_t kNotYet = 1;

bool isLevelOfArea(const TechIdSource& ids, int area, int level) {
  return level >= 0 && level < kLevelCount && ids.fieldId(area, level) != 0;
}

}  // namespace

LevelPatch::LevelPatch(const TechIdSource& ids, const AreaLevels& levels) {
  keep_.fill(0xFF);
  for (int area = 1; area <= kAreaCount; ++area) addArea(ids, area, levels[area - 1]);
}

void LevelPatch::set(std::size_t at, std::uint8_t value, bool onlyIfSet) {
  value_[at] = value;
  keep_[at] = 0;
  onlyIfSet_[at] = onlyIfSet ? 0xFF : 0;
}

void LevelPatch::addArea(const TechIdSource& ids, int area, int level) {
  if (!isLevelOfArea(ids, area, level)) return;
  const std::size_t base = fieldStatusOffset(1, 0);
  // Id 0 is an empty cell; ids past the arrays belong to no cell of the tree.
  auto tech = [&](int id, std::uint8_t value) {
    if (id != 0 && id <= kMaxTechId) set(techStatusOffset(1, id) - base, value, true);
  };
  auto field = [&](int id, std::uint8_t value) {
    if (id != 0 && id <= kMaxFieldId) set(fieldStatusOffset(1, id) - base, value, false);
  };
  for (int l = 0; l < level; ++l) {
    for (int k = 1; k <= kTechSlotCount; ++k) tech(ids.techId(area, l, k), kDone);
  }
  for (int l = level; l < kLevelCount; ++l) {
    for (int k = 1; k <= kTechSlotCount; ++k) tech(ids.techId(area, l, k), kNotYet);
  }
  for (int l = 0; l < level; ++l) field(ids.fieldId(area, l), kDone);
  field(ids.fieldId(area, level), kResearching);
  for (int l = level + 1; l < kLevelCount; ++l) field(ids.fieldId(area, l), kNotYet);
}

void LevelPatch::applyTo(SaveImage& image, int player) const {
  // Eight status bytes at a time, without branches: the span is a whole number of words.
  static_assert(kSpan % 8 == 0);
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  std::uint8_t* status = image.data() + fieldStatusOffset(player, 0);
  for (std::size_t i = 0; i < kSpan; i += 8) {
    std::uint64_t old, value, keepAlways, keepIfZero;
    std::memcpy(&old, status + i, 8);
    std::memcpy(&value, value_.data() + i, 8);
    std::memcpy(&keepAlways, keep_.data() + i, 8);
    std::memcpy(&keepIfZero, onlyIfSet_.data() + i, 8);
    // 0xFF in each byte of `old` that is 0, else 0x00 (no carries cross the bytes).
    const std::uint64_t highBitIfZero = ~(((old & kLow7) + kLow7) | old | kLow7);
    const std::uint64_t isZero = (highBitIfZero >> 7) * 0xFF;
    const std::uint64_t keep = keepAlways | (keepIfZero & isZero);
    const std::uint64_t patched = (old & keep) | (value & ~keep);
    std::memcpy(status + i, &patched, 8);
  }
}

void applyLevel(SaveImage& image, int player, int area, int level, const TechIdSource& ids) {
  AreaLevels levels;
  levels.fill(-1);
  levels[area - 1] = level;
  LevelPatch(ids, levels).applyTo(image, player);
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
  std::optional<LevelPatch> patch;
  if (request.levels) patch.emplace(ids, *request.levels);
  for (const int player : players) {
    if (patch) patch->applyTo(image, player);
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
