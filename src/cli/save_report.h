// SPDX-License-Identifier: MIT
#pragma once

// A save's players as `show` prints them, and as a dry run of `patch` prints the save it would
// write.

#include <span>
#include <string>

#include "save/save_image.h"

namespace quorvane::cli {

// The version of the JSON that show and list print; it changes only when a field changes its
// meaning or goes away, never for a field added.
inline constexpr int kJsonFormat = 1;

// The players `players` (every player of the save where it is empty) of the save of slot
// `slot`: the player count, then each player's cash, the level each area is recorded at and the
// preset those levels match, as text or as JSON. A player count past the image throws
// EInvalidPlayerCount; a listed player past the count, ENoSuchPlayer.
std::string describeSave(const save::SaveImage& image, int slot, std::span<const int> players,
                         bool json);

}  // namespace quorvane::cli
