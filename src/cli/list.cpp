// SPDX-License-Identifier: MIT
// quorvane-cli list: the tech fields and techs of every area with their names.
#include <memory>
#include <string>
#include <vector>

#include "catalogue/name_list_folder.h"
#include "catalogue/name_list_loader.h"
#include "catalogue/tech_tree.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/save_report.h"
#include "fileio/file.h"

namespace fs = std::filesystem;

namespace quorvane::cli {

namespace {

class ListCommand : public Command {
 public:
  ListCommand()
      : Command({"list",
                 "Print the tech fields and techs of every area with their names, as the menus "
                 "show them.",
                 {{"--dir", "DIR",
                   "Folder holding tech.txt and techfields.txt (default: the working folder "
                   "where they are there, else the ones beside or installed with the program)",
                   OptionSpec::Kind::Folder},
                  {"--game-dir", "DIR",
                   "Look for them in the game's folder DIR, in DIR/quorvane, as the window does",
                   OptionSpec::Kind::Folder},
                  jsonOptionSpec()}}) {}

  void read(const CommandWords& words) override {
    if (words.given("--dir") && words.given("--game-dir")) {
      throw words.error("give --dir or --game-dir, not both");
    }
    if (words.given("--dir")) dir_ = fileio::pathFromUtf8(folderOption(words, "--dir", "."));
    if (words.given("--game-dir")) {
      toolFolder_ = fileio::pathFromUtf8(folderOption(words, "--game-dir", "..")) / "quorvane";
    }
    json_ = words.given("--json");
  }

  void run() override {
    catalogue::NameListIndex names(dir_.empty() ? catalogue::nameListFolder(toolFolder_) : dir_);
    Output out;
    if (json_) {
      writeJson(out, names);
    } else {
      writeText(out, names);
    }
    out.finish();
  }

 private:
  // "1 0 field 5 \"Name\"", "1 0 tech 1 66 \"Name\"": each name copied from its file as it is
  // written, never held whole.
  static void writeText(Output& out, catalogue::NameListIndex& names) {
    auto writeLine = [&out](const std::string& numbers, const auto& readName) {
      out.write(numbers);
      out.write('"');
      readName([&out](std::string_view piece) { writeEscaped(out, piece); });
      out.write("\"\n");
    };
    forEachCell([&](int area, int level, std::uint8_t field) {
      const std::string place = std::to_string(area) + " " + std::to_string(level);
      writeLine(place + " field " + std::to_string(field) + " ",
                [&](const auto& sink) { names.fieldName(field, sink); });
      forEachTech(area, level, [&](int slot, std::uint8_t tech) {
        writeLine(place + " tech " + std::to_string(slot) + " " + std::to_string(tech) + " ",
                  [&](const auto& sink) { names.techName(tech, sink); });
      });
    });
  }

  // {"format": 1, "areas": [{"area": 1, "levels": [{"level": 0, "field": {"id": 5, "name":
  // "..."}, "techs": [{"slot": 1, "id": 66, "name": "..."}, ...]}, ...]}, ...]}
  static void writeJson(Output& out, catalogue::NameListIndex& names) {
    auto writeName = [&out](const auto& readName) {
      out.write(", \"name\": \"");
      readName([&out](std::string_view piece) { writeJsonEscaped(out, piece); });
      out.write("\"}");
    };
    out.write("{\"format\": " + std::to_string(kJsonFormat) + ", \"areas\": [");
    int lastArea = 0;
    forEachCell([&](int area, int level, std::uint8_t field) {
      if (area != lastArea) {
        out.write(std::string(lastArea ? "]}, " : "") + "{\"area\": " + std::to_string(area) +
                  ", \"levels\": [");
      } else {
        out.write(", ");
      }
      lastArea = area;
      out.write("{\"level\": " + std::to_string(level) +
                ", \"field\": {\"id\": " + std::to_string(field));
      writeName([&](const auto& sink) { names.fieldName(field, sink); });
      out.write(", \"techs\": [");
      bool first = true;
      forEachTech(area, level, [&](int slot, std::uint8_t tech) {
        out.write(std::string(first ? "" : ", ") + "{\"slot\": " + std::to_string(slot) +
                  ", \"id\": " + std::to_string(tech));
        writeName([&](const auto& sink) { names.techName(tech, sink); });
        first = false;
      });
      out.write("]}");
    });
    out.write("]}]}\n");
  }

  // Every area and level that holds a field, in area and level order.
  template <typename Visit>
  static void forEachCell(Visit visit) {
    for (int area = 1; area <= save::kAreaCount; ++area) {
      for (int level = 0; level < save::kLevelCount; ++level) {
        const std::uint8_t field = catalogue::techtree::fieldId(area, level);
        if (field != 0) visit(area, level, field);
      }
    }
  }

  // The techs of one level, in slot order.
  template <typename Visit>
  static void forEachTech(int area, int level, Visit visit) {
    for (int slot = 1; slot <= save::kTechSlotCount; ++slot) {
      const std::uint8_t tech = catalogue::techtree::techId(area, level, slot);
      if (tech != 0) visit(slot, tech);
    }
  }

  fs::path dir_;
  fs::path toolFolder_ = ".";  // the game's tool folder: the working folder, or DIR/quorvane
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> makeListCommand() {
  return std::make_unique<ListCommand>();
}

}  // namespace quorvane::cli
