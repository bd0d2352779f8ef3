// SPDX-License-Identifier: MIT
// quorvane-cli patch: the window's command button from the command line, with the choices a
// player asks of it: cash alone, some players only, a dry run, a backup first.
#include "save/patch.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/presets.h"
#include "cli/command.h"
#include "cli/option_values.h"
#include "cli/output.h"
#include "cli/save_report.h"
#include "fileio/path_text.h"
#include "save/save_file.h"
#include "save/tech_tree.h"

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
  // Splitting starts with one part and adds one per comma, so eight levels need exactly seven
  // commas. Empty parts are kept: "1,,3" yields three parts, and an empty one among eight is
  // refused by decimalOption.
  if (parts.size() != save::kAreaCount) {
    throw words.error("--levels: '" + text + "' is not eight levels separated by commas");
  }
  save::AreaLevels levels{};
  for (int area = 1; area <= save::kAreaCount; ++area) {
    // Levels count from 0, so an area with 10 fields accepts 0 to 9.
    const int highest = save::kFieldCounts[area - 1] - 1;
    // The area goes into the option name, so that the message tells which of the eight numbers is
    // wrong.
    levels[area - 1] = decimalOption(words, "--levels (area " + std::to_string(area) + ")",
                                     parts[area - 1], 0, highest);
  }
  return levels;
}

// The levels --levels or --preset give; none for neither.
std::optional<save::AreaLevels> chosenLevels(const CommandWords& words) {
  const std::optional<std::string>& levels = words.value("--levels");
  const std::optional<std::string>& preset = words.value("--preset");
  if (levels && preset) throw words.error("--levels excludes --preset");
  if (levels) return levelsOption(words, *levels);
  if (!preset) return std::nullopt;
  const auto named = catalogue::presetNamed(*preset);
  if (!named) throw words.error("--preset: '" + *preset + "' is none of " + presetNameList());
  return named->levels;
}

// Turns the options into a save::PatchRequest and either applies it or, for a dry run, shows its
// result. read fills the request and checks the options against each other; subject and run use
// what it stored, so they may be called only after it.
class PatchCommand : public Command {
 public:
  PatchCommand()
      : Command({"patch",
                 "Set the research state, the cash or both of the players of one save slot.",
                 {slotOptionSpec(),
                  {"--levels", "L1,...,L8",
                   "Set the eight area levels, each 0 to the area's highest level"},
                  {"--preset", "NAME",
                   "Set the eight levels of a preset instead: " + presetNameList() +
                       " (or the names show prints, such as \"" +
                       std::string(catalogue::kPresets.back().caption) + "\")"},
                  {"--cash", "V", "Set the cash to V (0-64000); alone, it changes nothing else"},
                  playersOptionSpec("Change"),
                  {"--dry-run", "", "Write nothing; print the save as show would after the patch"},
                  {"--json", "", "With --dry-run, print JSON instead of text"},
                  {"--backup", "",
                   "First keep the save as it was in saveN.gam.bak beside it, for restore"},
                  {"--no-tech", "",
                   "Change nothing: write the save back as it was read, which puts back a save "
                   "whose patch was cut short"},
                  gameDirOptionSpec()},
                 "--slot N (--levels L1,...,L8 | --preset NAME | --cash V) [OPTIONS]"}) {}

  void read(const CommandWords& words) override {
    request_.slot = slotOption(words);
    request_.levels = chosenLevels(words);
    if (const std::optional<std::string>& value = words.value("--cash")) {
      // The bounds already checked, 0 to 64000 as the help gives them, fit 16 unsigned bits, so
      // the cast keeps the value.
      request_.cash = static_cast<std::uint16_t>(
          decimalOption(words, "--cash", *value, save::kMinCash, save::kMaxCash));
    }
    // An empty list means that --player was not given, which stands for every player, not for
    // none.
    request_.players = playersOption(words);
    request_.backUp = words.given("--backup");
    dryRun_ = words.given("--dry-run");
    json_ = words.given("--json");
    gameDir_ = gameDirOption(words);
    // --no-tech is the window's cleared tech box: the save goes back as read, so that a patch
    // cut short is put back and nothing else changes.
    if (words.given("--no-tech")) {
      // These options were parsed above, so a malformed value is reported before the conflict.
      // With all four excluded, the request carries neither levels nor cash, which is what the
      // check below refuses without --no-tech.
      for (const char* option : {"--levels", "--preset", "--cash", "--player"}) {
        if (words.given(option)) throw words.error(std::string("--no-tech excludes ") + option);
      }
    } else if (!request_.levels && !request_.cash) {
      // --player alone ends up here as well: it selects whom to change but not what.
      throw words.error("nothing to change: give --levels, --preset or --cash");
    }
    if (dryRun_ && request_.backUp) {
      throw words.error("--dry-run excludes --backup: a dry run writes nothing");
    }
    if (json_ && !dryRun_) throw words.error("--json goes with --dry-run: a patch prints nothing");
  }

  // Built from the slot and folder that read stored; before read there is no valid slot to name.
  std::filesystem::path subject() const override { return saveOf(request_.slot, gameDir_); }

  void run() override {
    // The image is allocated without being cleared first, so its contents must not be read until
    // tryPatch or runPatch has filled it.
    auto image = std::make_unique_for_overwrite<save::SaveImage>();
    const std::filesystem::path gameDir = fileio::pathFromUtf8(gameDir_);
    if (dryRun_) {
      // Warnings go to standard error, which keeps standard output to the report alone, so that a
      // script can parse the JSON.
      for (const std::string& warning : save::tryPatch(request_, *image, gameDir)) {
        printError(warning);
      }
      Output out;
      out.write(describeSave(*image, request_.slot, {}, json_));
      out.finish();
      // Leaves before runPatch, the call that carries out the patch; a dry run must not reach it.
      return;
    }
    for (const std::string& warning : save::runPatch(request_, *image, gameDir).warnings) {
      printError("warning: " + warning);
    }
  }

 private:
  // What to change and in which slot, filled by read and passed unchanged to tryPatch or runPatch,
  // so a dry run shows the same request that a real patch would apply.
  save::PatchRequest request_;
  // The folder of the saves as UTF-8 text; subject and run each convert it to a path when they
  // need one.
  std::string gameDir_;
  bool dryRun_ = false;
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> makePatchCommand() {
  return std::make_unique<PatchCommand>();
}

}  // namespace quorvane::cli
