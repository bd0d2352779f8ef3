// SPDX-License-Identifier: MIT
#include "ui/presets.h"

namespace quorvane::ui {

// Returns a copy of the first preset, in table order, whose levels equal the given row.
std::optional<TechLevelPreset> matchingPreset(const PresetRow& levels) {
  for (const TechLevelPreset& preset : kPresets) {
    if (preset.levels == levels) return preset;
  }
  return std::nullopt;
}

}  // namespace quorvane::ui
