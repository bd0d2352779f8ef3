// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "save/tech_ids.h"

namespace quorvane::save {

// The game's research tree, built into the tool: for every tech area 1..8 and level 0..12 the
// field id at that level (0 for none) and the tech ids of its tech slots 1..4 (0 for empty).
namespace techtree {
std::uint8_t fieldId(int area, int level);
std::uint8_t techId(int area, int level, int slot);
}  // namespace techtree

// The number of levels of each area that hold a field (areas 1..8 at indexes 0..7).
inline constexpr std::array<int, kAreaCount> kFieldCounts{13, 8, 10, 12, 10, 7, 9, 11};

}  // namespace quorvane::save
