// SPDX-License-Identifier: MIT
// quorvane-cli show: each player's cash and levels as a save records them; writes nothing.
#include <memory>
#include <optional>
#include <string>

#include "catalogue/presets.h"
#include "catalogue/tech_tree.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/output.h"
#include "save/patch.h"

namespace quorvane::cli {

namespace {

class ShowCommand : public Command {
 public:
  ShowCommand()
      : Command({"show",
                 "Print each player's cash and tech levels as one save slot records them; "
                 "writes nothing.",
                 {slotOptionSpec(),
                  gameDirOptionSpec(),
                  {"--json", "", "Print JSON instead of text"}}}) {}

  void read(const CommandWords& words) override {
    slot_ = slotOption(words);
    gameDir_ = folderOption(words, "--game-dir", "..");
    json_ = words.given("--json");
  }

  std::filesystem::path subject() const override { return saveOf(slot_, gameDir_); }

  void run() override {
    auto image = std::make_unique_for_overwrite<save::SaveImage>();
    for (const std::string& warning : save::readSaveReadOnly(subject(), *image).warnings) {
      printError("quorvane-cli: " + warning + "\n");
    }
    const int count = save::playerCount(*image);
    if (count > save::kMaxPlayers) throw save::EInvalidPlayerCount(count);

    const catalogue::TechTreeIds ids;
    std::string text = "players " + std::to_string(count) + "\n";
    std::string jsonText = "{\"slot\": " + std::to_string(slot_) + ", \"players\": [";
    for (int player = 1; player <= count; ++player) {
      const int cash = save::cashOf(*image, player);
      catalogue::PresetRow row{};
      bool allKnown = true;
      std::string textLevels, jsonLevels;
      for (int area = 1; area <= save::kAreaCount; ++area) {
        const std::optional<int> level = save::recordedLevel(*image, player, area, ids);
        allKnown = allKnown && level.has_value();
        row[area - 1] = level.value_or(-1);
        textLevels += (area > 1 ? " " : "") + (level ? std::to_string(*level) : std::string("?"));
        jsonLevels +=
            (area > 1 ? ", " : "") + (level ? std::to_string(*level) : std::string("null"));
      }
      const auto preset = allKnown ? catalogue::matchingPreset(row) : std::nullopt;
      const std::string caption(preset ? preset->caption : catalogue::kCustomCaption);
      text += "player " + std::to_string(player) + " cash " + std::to_string(cash) + " levels " +
              textLevels + " preset " + caption + "\n";
      jsonText += std::string(player > 1 ? ", " : "") + "{\"player\": " + std::to_string(player) +
                  ", \"cash\": " + std::to_string(cash) + ", \"levels\": [" + jsonLevels +
                  "], \"preset\": \"" + caption + "\"}";
    }
    jsonText += "]}\n";
    Output out;
    out.write(json_ ? jsonText : text);
    out.finish();
  }

 private:
  int slot_ = 0;
  std::string gameDir_;
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> makeShowCommand() {
  return std::make_unique<ShowCommand>();
}

}  // namespace quorvane::cli
