// SPDX-License-Identifier: MIT
#include "cli/save_report.h"

#include <optional>
#include <vector>

#include "catalogue/presets.h"
#include "save/patch.h"
#include "save/read_back.h"
#include "save/tech_tree.h"

namespace quorvane::cli {

namespace {

// One player as the save records it, and the preset its levels match.
struct PlayerState : save::PlayerState {
  std::optional<catalogue::TechLevelPreset> preset;
};

PlayerState stateOf(const save::SaveImage& image, int player) {
  // The braces fill the base part from the save and leave the preset empty, since matchingPreset()
  // needs levels that are already read.
  PlayerState state{save::playerState(image, player), {}};
  state.preset = catalogue::matchingPreset(state.levels);
  return state;
}

// "player 1 cash 500 levels 5 4 3 3 3 2 3 2 preset Advanced"
std::string textLine(int player, const PlayerState& state) {
  std::string line =
      "player " + std::to_string(player) + " cash " + std::to_string(state.cash) + " levels";
  // Each level brings its own leading space, and one without a value prints as a question mark: 5,
  // none, 3 gives " 5 ? 3".
  for (const auto& level : state.levels) line += " " + (level ? std::to_string(*level) : "?");
  return line + " preset " + std::string(catalogue::presetCaption(state.preset)) + "\n";
}

// {"player": 1, "cash": 500, "levels": [...], "preset": "advanced", "caption": "Advanced"}
std::string jsonObject(int player, const PlayerState& state) {
  std::string object = "{\"player\": " + std::to_string(player) +
                       ", \"cash\": " + std::to_string(state.cash) + ", \"levels\": [";
  for (std::size_t area = 0; area < state.levels.size(); ++area) {
    const auto& level = state.levels[area];
    // A level without a value becomes null, not a gap, so that each level keeps its position in
    // the array.
    object += (area > 0 ? ", " : "") + (level ? std::to_string(*level) : "null");
  }
  object += "], \"preset\": ";
  // Without a match the preset is a bare null, while the caption below is a quoted string in
  // either case.
  object += state.preset ? "\"" + std::string(state.preset->commandName) + "\"" : "null";
  return object + ", \"caption\": \"" + std::string(catalogue::presetCaption(state.preset)) + "\"}";
}

}  // namespace

std::string describeSave(const save::SaveImage& image, int slot, std::span<const int> players,
                         bool json) {
  const int count = save::playerCount(image);
  // Done before any text is built, so that a bad player count or an unknown player throws with
  // nothing half made.
  const std::vector<int> shown = save::chosenPlayers(image, players);
  // Only the text form states the count, and it is that of the whole save: showing player 2 alone
  // of 4 still begins with "players 4".
  std::string text = json ? "{\"format\": " + std::to_string(kJsonFormat) +
                                ", \"slot\": " + std::to_string(slot) + ", \"players\": ["
                          : "players " + std::to_string(count) + "\n";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const PlayerState state = stateOf(image, shown[i]);
    // JSON objects need a separator from the second on; text lines end themselves with a newline.
    text += json ? (i > 0 ? ", " : "") + jsonObject(shown[i], state) : textLine(shown[i], state);
  }
  // Closes the array and the object opened above the loop.
  return json ? text + "]}\n" : text;
}

}  // namespace quorvane::cli
