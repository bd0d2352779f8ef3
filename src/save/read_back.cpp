// SPDX-License-Identifier: MIT
#include "save/read_back.h"

#include "save/tech_tree.h"

namespace quorvane::save {

// Derives each area's level from the field statuses in a save image, accepting only the pattern
// that a patch leaves, and joins the levels with the cash into a player's state.
std::optional<int> recordedLevel(const SaveImage& image, int player, int area) {
  std::optional<int> level;
  for (int l = 0; l < kLevelCount; ++l) {
    const int id = techtree::fieldId(area, l);
    if (id == 0) continue;
    const std::uint8_t status = image[fieldStatusOffset(player, id)];
    // Statuses 3, 3, 2, 1 give level 2; a second 2 fails, as 1 is expected after the first.
    if (status == kResearching && !level) {
      level = l;
    } else if (status != (level ? kNotYet : kDone)) {
      return std::nullopt;
    }
  }
  // Still empty when the fields all read done.
  return level;
}

RecordedLevels recordedLevels(const SaveImage& image, int player) {
  RecordedLevels levels;
  for (int area = 1; area <= kAreaCount; ++area)
    levels[area - 1] = recordedLevel(image, player, area);
  return levels;
}

PlayerState playerState(const SaveImage& image, int player) {
  return {cashOf(image, player), recordedLevels(image, player)};
}

}  // namespace quorvane::save
