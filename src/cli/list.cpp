// SPDX-License-Identifier: MIT
// quorvane-cli list: the tech fields and techs of every area with their names.
#include <memory>
#include <string>
#include <vector>

#include "catalogue/name_list.h"
#include "catalogue/name_list_file.h"
#include "catalogue/name_list_folder.h"
#include "catalogue/name_list_loader.h"
#include "cli/command.h"
#include "cli/option_values.h"
#include "cli/output.h"
#include "cli/save_report.h"
#include "fileio/file.h"
#include "fileio/path_text.h"
#include "save/tech_tree.h"

namespace fs = std::filesystem;

namespace quorvane::cli {

namespace {

// Prints the field and the techs of each area and level that holds a field, with names taken from
// two name list files, as text or as JSON. read stores the folder choice and the output form in
// the object, and run works from them, so read has to come first. run loads both lists into Names,
// builds the whole output as one string through textOf or jsonOf, and only then writes it. Both
// builders walk the tech tree with forEachCell and, inside it, forEachTech, so the two forms hold
// the same entries in the same order.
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
    // run would take dir_ and silently ignore toolFolder_, so giving both is refused here.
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
    // An empty dir_ means that --dir was not given; nameListFolder then chooses the folder from
    // toolFolder_.
    const fs::path folder = dir_.empty() ? catalogue::nameListFolder(toolFolder_) : dir_;
    // The initialisers follow the member order of Names, techs before fields. Both members have
    // the same type, so a swap would still compile and would print tech names for fields.
    const Names names{
        catalogue::parseNameList(catalogue::readNameListFile(folder / catalogue::kTechFileName)),
        catalogue::parseNameList(catalogue::readNameListFile(folder / catalogue::kFieldFileName))};
    // Nothing is written until both lists are parsed, so a failure thrown while loading them
    // leaves standard output empty.
    Output out;
    out.write(json_ ? jsonOf(names) : textOf(names));
    out.finish();
  }

 private:
  // The lines of "tech.txt" and "techfields.txt"; line k names id k.
  struct Names {
    std::vector<std::string> techs;
    std::vector<std::string> fields;
  };

  // "1 0 field 5 \"Name\"", "1 0 tech 1 66 \"Name\"".
  static std::string textOf(const Names& names) {
    std::string text;
    forEachCell([&](int area, int level, std::uint8_t field) {
      const std::string place = std::to_string(area) + " " + std::to_string(level);
      text += place + " field " + std::to_string(field) + " \"" +
              escaped(catalogue::nameOfId(names.fields, field)) + "\"\n";
      forEachTech(area, level, [&](int slot, std::uint8_t tech) {
        text += place + " tech " + std::to_string(slot) + " " + std::to_string(tech) + " \"" +
                escaped(catalogue::nameOfId(names.techs, tech)) + "\"\n";
      });
    });
    return text;
  }

  // {"format": 1, "areas": [{"area": 1, "levels": [{"level": 0, "field": {"id": 5, "name":
  // "..."}, "techs": [{"slot": 1, "id": 66, "name": "..."}, ...]}, ...]}, ...]}
  static std::string jsonOf(const Names& names) {
    std::string json = "{\"format\": " + std::to_string(kJsonFormat) + ", \"areas\": [";
    // Areas count from 1, so 0 stands for "no area opened yet".
    int lastArea = 0;
    forEachCell([&](int area, int level, std::uint8_t field) {
      // forEachCell delivers the cells of an area one after another, so a changed number means a
      // new area. The first cell of area 1 only opens it; the first cell of area 2 first closes
      // area 1's levels and object with "]}, "; a further cell of the same area needs just a
      // comma.
      if (area != lastArea) {
        json += std::string(lastArea ? "]}, " : "") + "{\"area\": " + std::to_string(area) +
                ", \"levels\": [";
      } else {
        json += ", ";
      }
      lastArea = area;
      json += "{\"level\": " + std::to_string(level) +
              ", \"field\": {\"id\": " + std::to_string(field) + ", \"name\": \"" +
              jsonEscaped(catalogue::nameOfId(names.fields, field)) + "\"}, \"techs\": [";
      bool first = true;
      forEachTech(area, level, [&](int slot, std::uint8_t tech) {
        json += std::string(first ? "" : ", ") + "{\"slot\": " + std::to_string(slot) +
                ", \"id\": " + std::to_string(tech) + ", \"name\": \"" +
                jsonEscaped(catalogue::nameOfId(names.techs, tech)) + "\"}";
        first = false;
      });
      // Closes the level's techs array and the level itself; the area stays open for its next
      // level.
      json += "]}";
    });
    // The last area has no successor to close it, so its levels and object are closed here, then
    // the areas array and the outer object.
    return json + "]}]}\n";
  }

  // Every area and level that holds a field, in area and level order.
  template <typename Visit>
  static void forEachCell(Visit visit) {
    for (int area = 1; area <= save::kAreaCount; ++area) {
      for (int level = 0; level < save::kLevelCount; ++level) {
        const std::uint8_t field = save::techtree::fieldId(area, level);
        // Id 0 means that the level has no field. It is skipped rather than ending the loop, so
        // later levels are still visited; its techs are left out too, as the builders ask for them
        // only from within visit.
        if (field != 0) visit(area, level, field);
      }
    }
  }

  // The techs of one level, in slot order.
  template <typename Visit>
  static void forEachTech(int area, int level, Visit visit) {
    for (int slot = 1; slot <= save::kTechSlotCount; ++slot) {
      const std::uint8_t tech = save::techtree::techId(area, level, slot);
      // An empty slot is passed over but keeps its number: with slot 2 empty, the visits are for
      // slots 1 and 3.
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
