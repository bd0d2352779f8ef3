// SPDX-License-Identifier: MIT
#pragma once

// The players' research and cash read back from a save, the way the patch writes them.

#include <optional>

#include "save/save_image.h"
#include "save/tech_ids.h"

namespace quorvane::save {

// The level of `area` that player `player` is recorded at, read back the way the patch writes
// it: the level whose field has status 2 while the area's fields below it read 3 and those
// above it 1. None where the fields read otherwise.
std::optional<int> recordedLevel(const SaveImage& image, int player, int area);

// The recorded level of every area of one player.
RecordedLevels recordedLevels(const SaveImage& image, int player);

// One player as the save records it: the cash and the level of every area.
struct PlayerState {
  int cash = 0;
  RecordedLevels levels;
};
PlayerState playerState(const SaveImage& image, int player);

}  // namespace quorvane::save
