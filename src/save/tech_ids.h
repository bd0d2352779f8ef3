// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>

namespace quorvane::save {

inline constexpr int kAreaCount = 8;
inline constexpr int kLevelCount = 13;
inline constexpr int kTechSlotCount = 4;

// The eight levels, one per tech area, in area order 1..8: the window's area menus, a preset's
// row, what a patch gives the players. A level outside an area's range leaves that area as it
// is.
using AreaLevels = std::array<int, kAreaCount>;

// The levels a save records for one player, in area order 1..8: none for an area whose status
// bytes match no level the patch writes.
using RecordedLevels = std::array<std::optional<int>, kAreaCount>;

}  // namespace quorvane::save
