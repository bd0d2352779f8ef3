// SPDX-License-Identifier: MIT
// quorvane-cli restore: puts back the save that `patch --backup` kept, undoing that patch.
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/option_values.h"
#include "cli/output.h"
#include "fileio/path_text.h"
#include "save/patch.h"
#include "save/save_file.h"

namespace quorvane::cli {

namespace {

// read() has to come before subject() and run(), which both work on the slot and folder it stored;
// until then these are slot 0 and an empty path. The restoring itself is left to
// save::restoreBackup(), and run() only passes on its warnings.
class RestoreCommand : public Command {
 public:
  RestoreCommand()
      : Command({"restore",
                 "Put back the save that patch --backup kept in saveN.gam.bak; the backup stays.",
                 {slotOptionSpec(), gameDirOptionSpec()},
                 "--slot N [OPTIONS]"}) {}

  void read(const CommandWords& words) override {
    slot_ = slotOption(words);
    gameDir_ = gameDirOption(words);
  }

  std::filesystem::path subject() const override { return saveOf(slot_, gameDir_); }

  void run() override {
    // Not zeroed for plain data, so its contents mean nothing until a call has filled them; run()
    // itself never looks at them.
    auto image = std::make_unique_for_overwrite<save::SaveImage>();
    const save::SaveFile::Report report =
        save::restoreBackup(slot_, *image, fileio::pathFromUtf8(gameDir_));
    // Reached only when restoreBackup() returned: an exception skips the warnings.
    for (const std::string& warning : report.warnings) {
      printError("warning: " + warning);
    }
  }

 private:
  int slot_ = 0;
  std::string gameDir_;
};

}  // namespace

std::unique_ptr<Command> makeRestoreCommand() {
  return std::make_unique<RestoreCommand>();
}

}  // namespace quorvane::cli
