// SPDX-License-Identifier: MIT
#include "catalogue/presets.h"

#include <string>

namespace quorvane::catalogue {

namespace {

// Lower case, with a hyphen between the words.
std::string normalName(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Each separator gives its own hyphen, so "Maxed_Out" becomes "maxed-out", but two spaces
    // between the words give two hyphens and match no preset. Only ASCII letters are folded; other
    // bytes pass unchanged.
    out += (c == ' ' || c == '_')   ? '-'
           : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a')
                                    : c;
  }
  return out;
}

}  // namespace

std::optional<TechLevelPreset> matchingPreset(const PresetRow& levels) {
  for (const TechLevelPreset& preset : kPresets) {
    if (preset.levels == levels) return preset;
  }
  return std::nullopt;
}

std::optional<TechLevelPreset> matchingPreset(const save::RecordedLevels& levels) {
  PresetRow row{};
  for (std::size_t area = 0; area < levels.size(); ++area) {
    // One unknown level rules out a match; left at the row's initial 0 it could pass for a real
    // level, as in the all-zero Pre Warp row.
    if (!levels[area]) return std::nullopt;
    row[area] = *levels[area];
  }
  return matchingPreset(row);
}

std::string_view presetCaption(const std::optional<TechLevelPreset>& preset) {
  return preset ? preset->caption : kCustomCaption;
}

std::optional<TechLevelPreset> presetNamed(std::string_view name) {
  const std::string wanted = normalName(name);
  for (const TechLevelPreset& preset : kPresets) {
    // `commandName` is compared as it stands, so every row must spell it in lower case with
    // hyphens. "custom" has no row and gives nullopt.
    if (wanted == preset.commandName || wanted == normalName(preset.caption)) return preset;
  }
  return std::nullopt;
}

}  // namespace quorvane::catalogue
