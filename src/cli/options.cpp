// SPDX-License-Identifier: MIT
#include "cli/options.h"

#include <algorithm>

#include "catalogue/presets.h"
#include "fileio/file.h"
#include "save/save_image.h"

namespace quorvane::cli {

// Reads and checks option values that are shared between commands: decimal numbers, a folder, the
// save slot and the list of preset names. parseDecimal judges the form of a number and
// decimalOption its range, so that each mistake gets its own message. Bad input is thrown as the
// error that words makes.
std::optional<long long> parseDecimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  constexpr long long kSaturated = 1'000'000'000'000'000LL;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // The cap prevents overflow on long digit runs, which then fail the caller's range check
    // instead of wrapping into it.
    value = std::min(kSaturated, value * 10 + (c - '0'));
  }
  return value;
}

int decimalOption(const CommandWords& words, const std::string& name, const std::string& text,
                  int low, int high) {
  const std::optional<long long> value = parseDecimal(text);
  if (!value) throw words.error(name + ": '" + text + "' is not a decimal number");
  if (*value < low || *value > high) {
    throw words.error(name + ": '" + text + "' is not in " + std::to_string(low) + ".." +
                      std::to_string(high));
  }
  return static_cast<int>(*value);
}

std::string folderOption(const CommandWords& words, const std::string& name,
                         const std::string& fallback) {
  const std::optional<std::string>& value = words.value(name);
  // An option given with empty text is an error, while an option left out gets the fallback.
  if (value && value->empty()) throw words.error(name + ": the folder may not be empty");
  return value.value_or(fallback);
}

int slotOption(const CommandWords& words) {
  const std::optional<std::string>& slot = words.value("--slot");
  if (!slot) throw words.error("--slot is required");
  return decimalOption(words, "--slot", *slot, 1, save::kSlotCount);
}

std::filesystem::path saveOf(int slot, const std::string& gameDir) {
  // Needs a slot already checked by slotOption, as the result of savePath is dereferenced without
  // a test.
  return *save::savePath(slot, fileio::pathFromUtf8(gameDir));
}

std::string presetNameList() {
  std::string list;
  for (const auto& preset : catalogue::kPresets) {
    list += (list.empty() ? "" : ", ") + std::string(preset.commandName);
  }
  return list;
}

OptionSpec slotOptionSpec() {
  return {"--slot", "N", "Save slot 1-10 (10 is Auto Save, save10.gam); required"};
}

OptionSpec gameDirOptionSpec() {
  return {"--game-dir", "DIR", "Folder holding the saves (default: ..)"};
}

}  // namespace quorvane::cli
