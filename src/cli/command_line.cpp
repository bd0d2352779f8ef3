// quorvane-cli: the window's work from the command line, for scripts and for players without
// a desktop. Exit status 0 on success, 1 when a file step fails (the window's failure text on
// standard error), 2 for bad arguments.

#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <array>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/name_list_loader.h"
#include "catalogue/tech_tree.h"
#include "save/interrupt_cleanup.h"
#include "save/io_error.h"
#include "save/os_file.h"
#include "save/patch.h"
#include "ui/presets.h"

namespace {

namespace save = quorvane::save;
namespace catalogue = quorvane::catalogue;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The presets by the names the command line gives them, in the order of the preset table.
constexpr std::array<const char*, 4> kPresetNames{"pre-warp", "average", "advanced", "maxed-out"};

struct PatchOptions {
  int slot = 0;
  std::vector<int> levels;
  std::string preset;
  std::optional<int> cash;
  bool noTech = false;
  std::string gameDir = "..";
};

void addPatchCommand(CLI::App& app, PatchOptions& options) {
  CLI::App* patch = app.add_subcommand(
      "patch", "Set the research state (and cash) of every player of one save slot.");
  patch->add_option("--slot", options.slot, "Save slot 1-10 (10 is Auto Save, save10.gam)")
      ->required()
      ->check(CLI::Range(1, save::kSlotCount));
  CLI::Option* levels =
      patch
          ->add_option("--levels", options.levels,
                       "The eight area levels L1,...,L8, each 0 to the area's highest level")
          ->delimiter(',')
          ->expected(save::kAreaCount);
  CLI::Option* preset =
      patch
          ->add_option(
              "--preset", options.preset,
              "The eight levels of a preset instead: pre-warp, average, advanced, maxed-out")
          ->check(
              CLI::IsMember(std::vector<std::string>(kPresetNames.begin(), kPresetNames.end())));
  levels->excludes(preset);
  patch->add_option("--cash", options.cash, "Also set every player's cash to V (0-64000)")
      ->check(CLI::Range(0, 64000));
  patch->add_flag("--no-tech", options.noTech,
                  "Patch nothing (cash included); the save is written back as read");
  patch->add_option("--game-dir", options.gameDir, "Folder holding the saves (default: ..)");
  patch->callback([&options, levels, preset] {
    if (!options.noTech && levels->count() == 0 && preset->count() == 0) {
      throw CLI::RequiredError("--levels or --preset (unless --no-tech is given)");
    }
    for (int area = 1; area <= save::kAreaCount && levels->count() > 0; ++area) {
      const int level = options.levels[area - 1];
      const int highest = catalogue::kFieldCounts[area - 1] - 1;
      if (level < 0 || level > highest) {
        throw CLI::ValidationError("--levels", "area " + std::to_string(area) + " level " +
                                                   std::to_string(level) + " is not in 0.." +
                                                   std::to_string(highest));
      }
    }
  });
}

void runPatch(const PatchOptions& options) {
  save::PatchInputs inputs;
  inputs.slot = options.slot - 1;
  inputs.patchPlayers = !options.noTech;
  if (!options.levels.empty()) {
    std::copy_n(options.levels.begin(), save::kAreaCount, inputs.areaLevels.begin());
  }
  for (std::size_t i = 0; i < kPresetNames.size(); ++i) {
    if (options.preset == kPresetNames[i]) inputs.areaLevels = quorvane::ui::kPresets[i].levels;
  }
  inputs.setCash = options.cash.has_value();
  inputs.cashValue = options.cash.value_or(0);
  auto image = std::make_unique<save::SaveImage>();
  const save::SaveFile::Report report =
      save::runPatchCommand(inputs, *image, catalogue::TechTreeIds{}, options.gameDir);
  for (const std::string& warning : report.warnings) {
    std::cerr << "quorvane-cli: warning: " << warning << "\n";
  }
}

struct ShowOptions {
  int slot = 0;
  std::string gameDir = "..";
  bool json = false;
};

void addShowCommand(CLI::App& app, ShowOptions& options) {
  CLI::App* show = app.add_subcommand(
      "show",
      "Print each player's cash and tech levels as one save slot records them; writes nothing.");
  show->add_option("--slot", options.slot, "Save slot 1-10 (10 is Auto Save, save10.gam)")
      ->required()
      ->check(CLI::Range(1, save::kSlotCount));
  show->add_option("--game-dir", options.gameDir, "Folder holding the saves (default: ..)");
  show->add_flag("--json", options.json, "Print JSON instead of text");
}

void runShow(const ShowOptions& options) {
  std::optional<std::filesystem::path> path = save::slotPath(options.slot - 1, options.gameDir);
  if (path) path = save::resolveNameIgnoringCase(*path);
  auto image = std::make_unique<save::SaveImage>();
  if (save::readSaveReadOnly(path, *image).fromJournal) {
    std::cerr << "quorvane-cli: a patch of this save was cut short; showing the save as it was "
                 "before that patch, which the next patch puts back\n";
  }
  const int count = save::playerCount(*image);
  if (count > save::kMaxPlayers) throw save::EInvalidPlayerCount(count);

  const catalogue::TechTreeIds ids;
  std::string text = "players " + std::to_string(count) + "\n";
  std::string json = "{\"slot\": " + std::to_string(options.slot) + ", \"players\": [";
  for (int player = 1; player <= count; ++player) {
    const int cash =
        (*image)[save::cashOffset(player)] | ((*image)[save::cashOffset(player) + 1] << 8);
    quorvane::ui::PresetRow row{};
    bool allKnown = true;
    std::string textLevels, jsonLevels;
    for (int area = 1; area <= save::kAreaCount; ++area) {
      const std::optional<int> level = save::recordedLevel(*image, player, area, ids);
      allKnown = allKnown && level.has_value();
      row[area - 1] = level.value_or(-1);
      textLevels += (area > 1 ? " " : "") + (level ? std::to_string(*level) : std::string("?"));
      jsonLevels += (area > 1 ? ", " : "") + (level ? std::to_string(*level) : std::string("null"));
    }
    const auto preset = allKnown ? quorvane::ui::matchingPreset(row) : std::nullopt;
    const std::string caption(preset ? preset->caption : quorvane::ui::kCustomCaption);
    text += "player " + std::to_string(player) + " cash " + std::to_string(cash) + " levels " +
            textLevels + " preset " + caption + "\n";
    json += std::string(player > 1 ? ", " : "") + "{\"player\": " + std::to_string(player) +
            ", \"cash\": " + std::to_string(cash) + ", \"levels\": [" + jsonLevels +
            "], \"preset\": \"" + caption + "\"}";
  }
  json += "]}\n";
  std::cout << (options.json ? json : text) << std::flush;
}

struct ListOptions {
  std::string dir = ".";
};

void addListCommand(CLI::App& app, ListOptions& options) {
  CLI::App* list = app.add_subcommand(
      "list",
      "Print the tech fields and techs of every area with their names, as the menus show them.");
  list->add_option("--dir", options.dir,
                   "Folder holding tech.txt and techfields.txt (default: the working folder)");
}

// The name between double quotes, readable by scripts: printable ASCII stands as it is but
// for the double quote and the backslash, which get a backslash; every other byte is
// written as a backslash, x and two lower-case hex digits.
std::string quoted(const std::string& name) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out + '"';
}

// The loader's window side, for a run without a window: nothing is shown.
class NoWindow final : public catalogue::LoaderTarget {
 public:
  void appendTechLine(const std::string&) override {}
  void appendAreaItem(int, const std::string&) override {}
  void selectAreaItem(int, int) override {}
  void selectSaveSlot(int) override {}
};

void runList(const ListOptions& options) {
  catalogue::Catalogue names;
  NoWindow noWindow;
  catalogue::loadNameLists(names, noWindow, {}, options.dir);
  std::string out;
  for (int area = 1; area <= save::kAreaCount; ++area) {
    for (int level = 0; level < save::kLevelCount; ++level) {
      const catalogue::CatalogueEntry& field = names.fieldEntry(area, level);
      if (field.id == 0) continue;
      const std::string where = std::to_string(area) + " " + std::to_string(level);
      out += where + " field " + std::to_string(field.id) + " " + quoted(field.name) + "\n";
      for (int slot = 1; slot <= save::kTechSlotCount; ++slot) {
        const catalogue::CatalogueEntry& tech = names.techEntry(area, level, slot);
        if (tech.id == 0) continue;
        out += where + " tech " + std::to_string(slot) + " " + std::to_string(tech.id) + " " +
               quoted(tech.name) + "\n";
      }
    }
  }
  std::cout << out << std::flush;
}

}  // namespace

int quorvane::cli::runCommandLine(int argc, char** argv) {
  // A patch interrupted by the user or a log-off takes back what it did before the program ends.
  save::interrupt::installCleanupHandlers();
  CLI::App app{"quorvane-cli: edits the research state and cash of the players in a saved game.",
               "quorvane-cli"};
  app.require_subcommand(1);
  PatchOptions patchOptions;
  addPatchCommand(app, patchOptions);
  ListOptions listOptions;
  addListCommand(app, listOptions);
  ShowOptions showOptions;
  addShowCommand(app, showOptions);
  app.set_version_flag("--version", std::string("quorvane-cli ") + QUORVANE_VERSION);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "quorvane-cli " << QUORVANE_VERSION << "\n";
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ParseError& e) {
    // The usage of the command that was being parsed, or of the tool.
    const CLI::App* usage = &app;
    for (const CLI::App* sub : app.get_subcommands()) usage = sub;
    std::cerr << "quorvane-cli: " << e.what() << "\n\n" << usage->help();
    return kExitUsage;
  }

  try {
    if (app.got_subcommand("patch")) runPatch(patchOptions);
    if (app.got_subcommand("list")) runList(listOptions);
    if (app.got_subcommand("show")) runShow(showOptions);
  } catch (const std::exception& e) {
    // The same text the window's failure box shows: the message with a period appended.
    std::cerr << e.what() << ".\n";
    return kExitFailure;
  }
  return 0;
}
