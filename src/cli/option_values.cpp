// SPDX-License-Identifier: MIT
#include "cli/option_values.h"

#include <algorithm>
#include <array>

#include "catalogue/presets.h"
#include "fileio/file.h"
#include "fileio/path_text.h"
#include "fileio/program.h"
#include "save/save_file.h"
#include "save/save_image.h"

namespace quorvane::cli {

// Turns the words given for the shared options into checked values and supplies the matching
// OptionSpecs for the commands' help. Numbers pass through parseDecimal and then decimalOption,
// which adds the range check; slotOption and playersOption build on it. A bad value is thrown as
// the error that words makes, so a command's read stops at the first one. The folder functions
// return UTF-8 text, which saveOf turns into a path.
std::optional<long long> parseDecimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  constexpr long long kSaturated = 1'000'000'000'000'000LL;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capping at each digit keeps the product within long long, however long the text is: the
    // largest intermediate is ten times the cap plus 9. The loop still reads on, so a letter after
    // the cap is found.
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
  // The range check against two int bounds has passed, so the narrowing loses nothing.
  return static_cast<int>(*value);
}

std::string folderOption(const CommandWords& words, const std::string& name,
                         const std::string& fallback) {
  const std::optional<std::string>& value = words.value(name);
  return value ? *value : fallback;
}

int slotOption(const CommandWords& words) {
  const std::optional<std::string>& slot = words.value("--slot");
  if (!slot) throw words.error("--slot is required");
  return decimalOption(words, "--slot", *slot, 1, save::kSlotCount);
}

std::string gameDirOption(const CommandWords& words) {
  if (words.given("--game-dir")) return folderOption(words, "--game-dir", "..");
  const std::optional<std::string> fromEnvironment = fileio::environmentVariable(kGameDirVariable);
  // A variable that is set but empty counts as not set.
  return fromEnvironment && !fromEnvironment->empty() ? *fromEnvironment : "..";
}

std::vector<int> playersOption(const CommandWords& words) {
  const std::optional<std::string>& list = words.value("--player");
  if (!list) return {};
  // One flag per player number, with index 0 unused. Marking flags removes repeats and sorts the
  // result: "3,1,3" gives 1 and 3.
  std::array<bool, save::kMaxPlayers + 1> chosen{};
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list->find(',', start);
    // For the last item comma is npos, and substr cuts the oversized count at the end of the text.
    // After a trailing comma, as in "1,", start equals the length, which substr allows; the empty
    // item is then refused by player.
    const std::string item = list->substr(start, comma - start);
    const std::size_t dash = item.find('-');
    auto player = [&](const std::string& text) {
      if (text.empty()) {
        throw words.error("--player: '" + *list + "' is not a list of players such as 1,3 or 2-5");
      }
      return decimalOption(words, "--player", text, 1, save::kMaxPlayers);
    };
    const int first = player(item.substr(0, dash));
    // "4-6" gives 4 and 6, a single "4" is the range 4 to 4, and "2-5-7" fails because "5-7" is
    // not a decimal number. The npos test has to come first, since npos + 1 wraps to 0.
    const int last = dash == std::string::npos ? first : player(item.substr(dash + 1));
    if (last < first) throw words.error("--player: the range '" + item + "' runs backwards");
    for (int p = first; p <= last; ++p) chosen[static_cast<std::size_t>(p)] = true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::vector<int> players;
  for (int p = 1; p <= save::kMaxPlayers; ++p) {
    if (chosen[static_cast<std::size_t>(p)]) players.push_back(p);
  }
  return players;
}

std::filesystem::path saveOf(int slot, const std::string& gameDir) {
  // The result of savePath is dereferenced unchecked, so the slot must be one that has a path;
  // callers pass a number that slotOption has limited to 1..kSlotCount.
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

// The platforms differ only in how the help spells the environment variable, each in the style of
// its own shell.
OptionSpec gameDirOptionSpec() {
#ifdef _WIN32
  return {"--game-dir", "DIR",
          "Folder holding the saves (default: %QUORVANE_GAME_DIR% where it is set, else ..)",
          OptionSpec::Kind::Folder};
#else
  return {"--game-dir", "DIR",
          "Folder holding the saves (default: $QUORVANE_GAME_DIR where it is set, else ..)",
          OptionSpec::Kind::Folder};
#endif
}

OptionSpec playersOptionSpec(std::string_view what) {
  return {"--player", "LIST",
          std::string(what) + " only these players: 1, 1,3, 2-5 or 1,4-6 (default: every player)"};
}

OptionSpec jsonOptionSpec() {
  return {"--json", "", "Print JSON instead of text"};
}

}  // namespace quorvane::cli
