// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "save/tech_ids.h"

namespace quorvane::catalogue {

// A preset's levels, one per tech area 1..8: the item index of each area menu.
using PresetRow = save::AreaLevels;

// A named set of area levels, as the preset radio buttons offer them (`caption`) and the
// command line takes it (`commandName`). "Custom" stands for every other combination and has
// no row.
struct TechLevelPreset {
  std::string_view caption;
  std::string_view commandName;
  PresetRow levels;
};

inline constexpr PresetRow kPreWarpRow{0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr PresetRow kAverageRow{0, 1, 1, 1, 2, 0, 0, 0};
inline constexpr PresetRow kAdvancedRow{5, 4, 3, 3, 3, 2, 3, 2};
inline constexpr PresetRow kMaxedOutRow{12, 7, 9, 11, 9, 6, 8, 10};

inline constexpr std::array<TechLevelPreset, 4> kPresets{{
    {"Pre Warp", "pre-warp", kPreWarpRow},
    {"Average", "average", kAverageRow},
    {"Advanced", "advanced", kAdvancedRow},
    {"Maxed Out", "maxed-out", kMaxedOutRow},
}};
inline constexpr std::string_view kCustomCaption = "Custom";

// The preset whose row the levels equal; the rows differ pairwise, so at most one does.
std::optional<TechLevelPreset> matchingPreset(const PresetRow& levels);
// The preset that levels read back from a save match: none where any area's level is unknown.
std::optional<TechLevelPreset> matchingPreset(const save::RecordedLevels& levels);

// The caption of the radio button a preset checks, or "Custom" for none.
std::string_view presetCaption(const std::optional<TechLevelPreset>& preset);

// The preset a name stands for: its caption ("Maxed Out") or its command name ("maxed-out"),
// in any case, with spaces, hyphens or underscores between the words.
std::optional<TechLevelPreset> presetNamed(std::string_view name);

}  // namespace quorvane::catalogue
