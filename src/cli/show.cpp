// SPDX-License-Identifier: MIT
// quorvane-cli show: each player's cash and levels as a save records them; writes nothing.
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/option_values.h"
#include "cli/output.h"
#include "cli/save_report.h"
#include "save/save_file.h"
#include "save/save_image.h"

namespace quorvane::cli {

namespace {

// read() stores the options that subject() and run() then use, so it has to come first. run()
// reads the save, reports warnings through printError and only then writes the description, as
// text or JSON.
class ShowCommand : public Command {
 public:
  ShowCommand()
      : Command(
            {"show",
             "Print each player's cash and tech levels as one save slot records them; "
             "writes nothing.",
             {slotOptionSpec(), playersOptionSpec("Print"), gameDirOptionSpec(), jsonOptionSpec()},
             "--slot N [OPTIONS]"}) {}

  void read(const CommandWords& words) override {
    slot_ = slotOption(words);
    players_ = playersOption(words);
    gameDir_ = gameDirOption(words);
    json_ = words.given("--json");
  }

  std::filesystem::path subject() const override { return saveOf(slot_, gameDir_); }

  void run() override {
    auto image = std::make_unique_for_overwrite<save::SaveImage>();
    // The range expression is evaluated once, before the first pass, so the image is read here
    // even when there are no warnings to print.
    for (const std::string& warning : save::readSaveReadOnly(subject(), *image).warnings) {
      printError(warning);
    }
    Output out;
    // describeSave() returns the finished text before write() is called, so a player it refuses
    // leaves no partial listing in the output.
    out.write(describeSave(*image, slot_, players_, json_));
    out.finish();
  }

 private:
  int slot_ = 0;
  std::vector<int> players_;
  std::string gameDir_;
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> makeShowCommand() {
  return std::make_unique<ShowCommand>();
}

}  // namespace quorvane::cli
