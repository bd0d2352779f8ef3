// SPDX-License-Identifier: MIT
#include "save/patch.h"

#include "save/tech_tree.h"

namespace quorvane::save {

namespace {

// Changes a save image in memory to carry out a patch request; nothing here touches a file.
// patchPlayers has the players checked before the first byte changes, then gives each one levels,
// through applyLevels and applyLevel, and cash. applyLevel marks an area done below the chosen
// level, under research at it and not yet reached above it.
bool isLevelOfArea(int area, int level) {
  return level >= 0 && level < kLevelCount && techtree::fieldId(area, level) != 0;
}

}  // namespace

void applyLevel(SaveImage& image, int player, int area, int level) {
  if (!isLevelOfArea(area, level)) return;
  // A tech's status is written only where the player's record holds it (a status other than
  // 0); id 0 is an empty cell of the tree.
  auto setTechs = [&](int l, std::uint8_t value) {
    for (int slot = 1; slot <= kTechSlotCount; ++slot) {
      const int id = techtree::techId(area, l, slot);
      if (id == 0) continue;
      std::uint8_t& status = image[techStatusOffset(player, id)];
      if (status != 0) status = value;
    }
  };
  auto setField = [&](int l, std::uint8_t value) {
    const int id = techtree::fieldId(area, l);
    if (id != 0) image[fieldStatusOffset(player, id)] = value;
  };
  // Level 2 leaves the techs of levels 0 and 1 done and the others not yet, fields 0 and 1 done,
  // field 2 under research and the rest not yet. Where an id stands on two levels, the later pass
  // decides.
  for (int l = 0; l < level; ++l) setTechs(l, kDone);
  for (int l = level; l < kLevelCount; ++l) setTechs(l, kNotYet);
  for (int l = 0; l < level; ++l) setField(l, kDone);
  setField(level, kResearching);
  for (int l = level + 1; l < kLevelCount; ++l) setField(l, kNotYet);
}

void applyLevels(SaveImage& image, int player, const AreaLevels& levels) {
  for (int area = 1; area <= kAreaCount; ++area) applyLevel(image, player, area, levels[area - 1]);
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
  // A player listed twice stays in twice.
  std::vector<int> chosen(players.begin(), players.end());
  if (players.empty()) {
    for (int player = 1; player <= count; ++player) chosen.push_back(player);
  }
  return chosen;
}

void patchPlayers(SaveImage& image, const PatchRequest& request) {
  // Returns before the player checks, so a request without changes also passes for a save whose
  // count is out of range.
  if (!request.levels && !request.cash) return;
  for (const int player : chosenPlayers(image, request.players)) {
    if (request.levels) applyLevels(image, player, *request.levels);
    if (request.cash) setCash(image, player, *request.cash);
  }
}

}  // namespace quorvane::save
