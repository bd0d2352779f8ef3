// SPDX-License-Identifier: MIT
#pragma once

// The option values the commands share: decimal numbers, folders, the save slot.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"

namespace quorvane::cli {

// A number as people type it: decimal digits only, leading zeros allowed and decimal ("010" is
// ten); a sign, a space, a prefix such as 0x or an exponent make it no number. A run of digits
// too long for any range reads as the largest value, so that it is reported as out of range.
std::optional<long long> parseDecimal(const std::string& text);

// The value of option `name` from `text`, a decimal number in low..high; a usage error naming
// the option and the value otherwise.
int decimalOption(const CommandWords& words, const std::string& name, const std::string& text,
                  int low, int high);

// The folder an option names (its default when not given), as the reader took it (an option of
// the Folder kind).
std::string folderOption(const CommandWords& words, const std::string& name,
                         const std::string& fallback);

// --slot, required: 1..10.
int slotOption(const CommandWords& words);

// --game-dir: the folder given, else $QUORVANE_GAME_DIR where it is set and not empty, else ..
std::string gameDirOption(const CommandWords& words);

// --player LIST: players and ranges of players separated by commas ("1", "1,3", "2-5",
// "1,4-6"), each player 1..27, in increasing order without repeats; empty when not given.
std::vector<int> playersOption(const CommandWords& words);

// The save of a slot as the commands find it, in the folder given in UTF-8.
std::filesystem::path saveOf(int slot, const std::string& gameDir);

// "pre-warp, average, advanced, maxed-out"
std::string presetNameList();

OptionSpec slotOptionSpec();
OptionSpec gameDirOptionSpec();
OptionSpec playersOptionSpec(std::string_view what);
OptionSpec jsonOptionSpec();

}  // namespace quorvane::cli
