// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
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

// Where the patch gets the ids of the tech tree: the field id of an area's level (0 for no
// field) and the tech id in one of its four tech slots (0 for an empty slot). Areas are 1..8,
// levels 0..12, tech slots 1..4.
class TechIdSource {
 public:
  virtual ~TechIdSource() = default;
  virtual std::uint8_t fieldId(int area, int level) const = 0;
  virtual std::uint8_t techId(int area, int level, int slot) const = 0;
};

}  // namespace quorvane::save
