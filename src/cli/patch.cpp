// SPDX-License-Identifier: MIT
// quorvane-cli patch: the window's command button from the command line.
#include "save/patch.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/presets.h"
#include "catalogue/tech_tree.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/output.h"
#include "fileio/file.h"

namespace quorvane::cli {

namespace {

// The eight levels "L1,...,L8", each a decimal number up to its area's highest level.
save::AreaLevels levelsOption(const CommandWords& words, const std::string& text) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == ',') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  if (parts.size() != save::kAreaCount) {
    throw words.error("--levels: '" + text + "' is not eight levels separated by commas");
  }
  save::AreaLevels levels{};
  for (int area = 1; area <= save::kAreaCount; ++area) {
    const int highest = catalogue::kFieldCounts[area - 1] - 1;
    levels[area - 1] = decimalOption(words, "--levels (area " + std::to_string(area) + ")",
                                     parts[area - 1], 0, highest);
  }
  return levels;
}

class PatchCommand : public Command {
 public:
  PatchCommand()
      : Command(
            {"patch",
             "Set the research state (and cash) of every player of one save slot.",
             {slotOptionSpec(),
              {"--levels", "L1,...,L8",
               "The eight area levels, each 0 to the area's highest level"},
              {"--preset", "NAME",
               "The eight levels of a preset instead: " + presetNameList() +
                   " (or the names show prints, such as \"" +
                   std::string(catalogue::kPresets.back().caption) + "\")"},
              {"--cash", "V", "Also set every player's cash to V (0-64000)"},
              {"--no-tech", "", "Patch nothing (cash included); the save is written back as read"},
              gameDirOptionSpec()}}) {}

  void read(const CommandWords& words) override {
    slot_ = slotOption(words);
    const std::optional<std::string>& levels = words.value("--levels");
    const std::optional<std::string>& preset = words.value("--preset");
    if (levels && preset) throw words.error("--levels excludes --preset");
    std::optional<int> cash;
    if (const std::optional<std::string>& value = words.value("--cash")) {
      cash = decimalOption(words, "--cash", *value, 0, 64000);
    }
    const bool noTech = words.given("--no-tech");
    gameDir_ = folderOption(words, "--game-dir", "..");
    std::optional<save::AreaLevels> chosen;
    if (preset) {
      const auto named = catalogue::presetNamed(*preset);
      if (!named) throw words.error("--preset: '" + *preset + "' is none of " + presetNameList());
      chosen = named->levels;
    }
    if (levels) chosen = levelsOption(words, *levels);
    if (!noTech && !chosen) {
      throw words.error("--levels or --preset (unless --no-tech is given) is required");
    }
    request_.slot = slot_;
    // --no-tech writes the save back as it was read, as the window's cleared tech box does.
    if (!noTech) {
      request_.levels = chosen;
      if (cash) request_.cash = static_cast<std::uint16_t>(*cash);
    }
  }

  std::filesystem::path subject() const override { return saveOf(slot_, gameDir_); }

  void run() override {
    auto image = std::make_unique_for_overwrite<save::SaveImage>();
    const save::SaveFile::Report report =
        save::runPatch(request_, *image, catalogue::TechTreeIds{}, fileio::pathFromUtf8(gameDir_));
    for (const std::string& warning : report.warnings) {
      printError("quorvane-cli: warning: " + warning + "\n");
    }
  }

 private:
  int slot_ = 0;
  std::string gameDir_;
  save::PatchRequest request_;
};

}  // namespace

std::unique_ptr<Command> makePatchCommand() {
  return std::make_unique<PatchCommand>();
}

}  // namespace quorvane::cli
