// SPDX-License-Identifier: MIT
// quorvane-cli list: the tech fields and techs of every area with their names.
#include <memory>
#include <string>

#include "catalogue/name_list_loader.h"
#include "catalogue/tech_tree.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/output.h"
#include "fileio/file.h"

namespace quorvane::cli {

namespace {

class ListCommand : public Command {
 public:
  ListCommand()
      : Command({"list",
                 "Print the tech fields and techs of every area with their names, as the menus "
                 "show them.",
                 {{"--dir", "DIR",
                   "Folder holding tech.txt and techfields.txt (default: the working folder)"}}}) {}

  void read(const CommandWords& words) override { dir_ = folderOption(words, "--dir", "."); }

  void run() override {
    catalogue::NameListIndex names(fileio::pathFromUtf8(dir_));
    Output out;
    // "1 0 field 5 \"Name\"", "1 0 tech 1 66 \"Name\"": the name copied from its file as it is
    // written, never held whole.
    auto writeLine = [&out](const std::string& numbers, const auto& readName) {
      out.write(numbers);
      out.write('"');
      readName([&out](std::string_view piece) { writeEscaped(out, piece); });
      out.write("\"\n");
    };
    for (int area = 1; area <= save::kAreaCount; ++area) {
      for (int level = 0; level < save::kLevelCount; ++level) {
        const std::uint8_t field = catalogue::techtree::fieldId(area, level);
        if (field == 0) continue;
        const std::string place = std::to_string(area) + " " + std::to_string(level);
        writeLine(place + " field " + std::to_string(field) + " ",
                  [&](const auto& sink) { names.fieldName(field, sink); });
        for (int slot = 1; slot <= save::kTechSlotCount; ++slot) {
          const std::uint8_t tech = catalogue::techtree::techId(area, level, slot);
          if (tech == 0) continue;
          writeLine(place + " tech " + std::to_string(slot) + " " + std::to_string(tech) + " ",
                    [&](const auto& sink) { names.techName(tech, sink); });
        }
      }
    }
    out.finish();
  }

 private:
  std::string dir_;
};

}  // namespace

std::unique_ptr<Command> makeListCommand() {
  return std::make_unique<ListCommand>();
}

}  // namespace quorvane::cli
