// SPDX-License-Identifier: MIT
#pragma once

// Patch requests as the tests of the patch and its commands make them.

#include <cstdint>
#include <optional>

#include "save/patch.h"

namespace quorvane::testing {

// The levels of the four presets.
inline constexpr save::AreaLevels kPreWarp{0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr save::AreaLevels kAverage{0, 1, 1, 1, 2, 0, 0, 0};
inline constexpr save::AreaLevels kAdvanced{5, 4, 3, 3, 3, 2, 3, 2};
inline constexpr save::AreaLevels kMaxedOut{12, 7, 9, 11, 9, 6, 8, 10};

// A request for every player of slot 1: `levels`, and `cash` where one is given.
inline save::PatchRequest requestFor(const save::AreaLevels& levels,
                                     std::optional<std::uint16_t> cash = std::nullopt) {
  save::PatchRequest request;
  request.levels = levels;
  request.cash = cash;
  return request;
}

}  // namespace quorvane::testing
