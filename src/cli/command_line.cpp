// SPDX-License-Identifier: MIT
// quorvane-cli: the window's work from the command line, for scripts and for players without
// a desktop. Exit status 0 on success, 1 when a file step fails (the window's failure text on
// standard error), 2 for bad arguments.

#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/name_list_loader.h"
#include "catalogue/presets.h"
#include "catalogue/tech_tree.h"
#include "fileio/file.h"
#include "fileio/interrupt_cleanup.h"
#include "fileio/io_error.h"
#include "save/patch.h"

namespace {

namespace save = quorvane::save;
namespace catalogue = quorvane::catalogue;
namespace fileio = quorvane::fileio;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// A number as people type it: decimal digits only, leading zeros allowed and decimal ("010" is
// ten); a sign, a space, a prefix such as 0x or an exponent make it no number. A run of digits
// too long for any range reads as the largest value, so that it is reported as out of range.
std::optional<long long> parseDecimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  constexpr long long kSaturated = 1'000'000'000'000'000LL;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min(kSaturated, value * 10 + (c - '0'));
  }
  return value;
}

// The value of option `name` from `text`, a decimal number in low..high; a usage error naming
// the option and the value otherwise.
int decimalOption(const std::string& name, const std::string& text, int low, int high) {
  const std::optional<long long> value = parseDecimal(text);
  if (!value) {
    throw CLI::ValidationError(name, "'" + text + "' is not a decimal number");
  }
  if (*value < low || *value > high) {
    throw CLI::ValidationError(
        name, "'" + text + "' is not in " + std::to_string(low) + ".." + std::to_string(high));
  }
  return static_cast<int>(*value);
}

// "pre-warp, average, advanced, maxed-out"
std::string presetNameList() {
  std::string list;
  for (const auto& preset : catalogue::kPresets) {
    list += (list.empty() ? "" : ", ") + std::string(preset.commandName);
  }
  return list;
}

void requireFolder(const std::string& name, const std::string& value) {
  if (value.empty()) throw CLI::ValidationError(name, "the folder may not be empty");
}

// Output that did not reach standard output: a full disk, a closed pipe, /dev/full.
class EOutputError : public quorvane::Exception {
 public:
  explicit EOutputError(int err)
      : Exception(std::string("standard output: ") + std::strerror(err)) {}
};

// Flushes standard output and fails when any of it could not be written.
void finishOutput() {
  errno = 0;
  std::cout.flush();
  if (!std::cout) throw EOutputError(errno != 0 ? errno : EIO);
}

struct PatchOptions {
  std::string slotText;
  std::vector<std::string> levelTexts;
  std::string preset;
  std::optional<std::string> cashText;
  bool noTech = false;
  std::string gameDir = "..";
  // Checked and converted.
  int slot = 0;
  std::optional<save::AreaLevels> levels;
  std::optional<int> cash;
};

void addPatchCommand(CLI::App& app, PatchOptions& options) {
  CLI::App* patch = app.add_subcommand(
      "patch", "Set the research state (and cash) of every player of one save slot.");
  patch->add_option("--slot", options.slotText, "Save slot 1-10 (10 is Auto Save, save10.gam)")
      ->required();
  CLI::Option* levels =
      patch
          ->add_option("--levels", options.levelTexts,
                       "The eight area levels L1,...,L8, each 0 to the area's highest level")
          ->delimiter(',')
          ->expected(save::kAreaCount);
  CLI::Option* preset =
      patch->add_option("--preset", options.preset,
                        "The eight levels of a preset instead: " + presetNameList() +
                            " (or the names show prints, such as \"" +
                            std::string(catalogue::kPresets.back().caption) + "\")");
  levels->excludes(preset);
  patch->add_option("--cash", options.cashText, "Also set every player's cash to V (0-64000)");
  patch->add_flag("--no-tech", options.noTech,
                  "Patch nothing (cash included); the save is written back as read");
  patch->add_option("--game-dir", options.gameDir, "Folder holding the saves (default: ..)");
  patch->callback([&options, levels, preset] {
    options.slot = decimalOption("--slot", options.slotText, 1, save::kSlotCount);
    if (options.cashText) options.cash = decimalOption("--cash", *options.cashText, 0, 64000);
    requireFolder("--game-dir", options.gameDir);
    if (preset->count() > 0) {
      const auto named = catalogue::presetNamed(options.preset);
      if (!named) {
        throw CLI::ValidationError("--preset",
                                   "'" + options.preset + "' is none of " + presetNameList());
      }
      options.levels = named->levels;
    }
    if (levels->count() > 0) {
      save::AreaLevels chosen{};
      for (int area = 1; area <= save::kAreaCount; ++area) {
        const int highest = catalogue::kFieldCounts[area - 1] - 1;
        chosen[area - 1] = decimalOption("--levels (area " + std::to_string(area) + ")",
                                         options.levelTexts[area - 1], 0, highest);
      }
      options.levels = chosen;
    }
    if (!options.noTech && !options.levels) {
      throw CLI::RequiredError("--levels or --preset (unless --no-tech is given)");
    }
  });
}

// The save of a slot as the commands find it.
std::filesystem::path saveOf(int slot, const std::string& gameDir) {
  return fileio::resolveNameIgnoringCase(*save::slotPath(slot - 1, fileio::pathFromUtf8(gameDir)));
}

void runPatch(const PatchOptions& options) {
  save::PatchInputs inputs;
  inputs.slot = options.slot - 1;
  inputs.patchPlayers = !options.noTech;
  if (options.levels) inputs.areaLevels = *options.levels;
  inputs.setCash = options.cash.has_value();
  inputs.cashValue = options.cash.value_or(0);
  auto image = std::make_unique_for_overwrite<save::SaveImage>();
  const save::SaveFile::Report report = save::runPatchCommand(
      inputs, *image, catalogue::TechTreeIds{}, fileio::pathFromUtf8(options.gameDir));
  for (const std::string& warning : report.warnings) {
    std::cerr << "quorvane-cli: warning: " << warning << "\n";
  }
}

struct ShowOptions {
  std::string slotText;
  std::string gameDir = "..";
  bool json = false;
  int slot = 0;  // checked and converted
};

void addShowCommand(CLI::App& app, ShowOptions& options) {
  CLI::App* show = app.add_subcommand(
      "show",
      "Print each player's cash and tech levels as one save slot records them; writes nothing.");
  show->add_option("--slot", options.slotText, "Save slot 1-10 (10 is Auto Save, save10.gam)")
      ->required();
  show->add_option("--game-dir", options.gameDir, "Folder holding the saves (default: ..)");
  show->add_flag("--json", options.json, "Print JSON instead of text");
  show->callback([&options] {
    options.slot = decimalOption("--slot", options.slotText, 1, save::kSlotCount);
    requireFolder("--game-dir", options.gameDir);
  });
}

void runShow(const ShowOptions& options, const std::filesystem::path& path) {
  auto image = std::make_unique_for_overwrite<save::SaveImage>();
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
    catalogue::PresetRow row{};
    bool allKnown = true;
    std::string textLevels, jsonLevels;
    for (int area = 1; area <= save::kAreaCount; ++area) {
      const std::optional<int> level = save::recordedLevel(*image, player, area, ids);
      allKnown = allKnown && level.has_value();
      row[area - 1] = level.value_or(-1);
      textLevels += (area > 1 ? " " : "") + (level ? std::to_string(*level) : std::string("?"));
      jsonLevels += (area > 1 ? ", " : "") + (level ? std::to_string(*level) : std::string("null"));
    }
    const auto preset = allKnown ? catalogue::matchingPreset(row) : std::nullopt;
    const std::string caption(preset ? preset->caption : catalogue::kCustomCaption);
    text += "player " + std::to_string(player) + " cash " + std::to_string(cash) + " levels " +
            textLevels + " preset " + caption + "\n";
    json += std::string(player > 1 ? ", " : "") + "{\"player\": " + std::to_string(player) +
            ", \"cash\": " + std::to_string(cash) + ", \"levels\": [" + jsonLevels +
            "], \"preset\": \"" + caption + "\"}";
  }
  json += "]}\n";
  std::cout << (options.json ? json : text);
  finishOutput();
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
  list->callback([&options] { requireFolder("--dir", options.dir); });
}

// Writes the name between double quotes, readable by scripts: printable ASCII stands as it is
// but for the double quote and the backslash, which get a backslash; every other byte is
// written as a backslash, x and two lower-case hex digits. Runs that need no escape go out
// whole, so that a name of any length costs one pass and no copy.
void writeQuoted(std::ostream& out, const std::string& name) {
  static const char kHex[] = "0123456789abcdef";
  auto plain = [](unsigned char byte) {
    return byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\';
  };
  out << '"';
  std::size_t at = 0;
  while (at < name.size()) {
    std::size_t end = at;
    while (end < name.size() && plain(static_cast<unsigned char>(name[end]))) ++end;
    out.write(name.data() + at, static_cast<std::streamsize>(end - at));
    if (end == name.size()) break;
    const auto byte = static_cast<unsigned char>(name[end]);
    if (byte == '"' || byte == '\\') {
      out << '\\' << name[end];
    } else {
      out << "\\x" << kHex[byte >> 4] << kHex[byte & 0xF];
    }
    at = end + 1;
  }
  out << '"';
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
  catalogue::loadNameLists(names, noWindow, {}, fileio::pathFromUtf8(options.dir));
  std::ostream& out = std::cout;
  for (int area = 1; area <= save::kAreaCount; ++area) {
    for (int level = 0; level < save::kLevelCount; ++level) {
      const catalogue::CatalogueEntry& field = names.fieldEntry(area, level);
      if (field.id == 0) continue;
      out << area << ' ' << level << " field " << int{field.id} << ' ';
      writeQuoted(out, field.name);
      out << '\n';
      for (int slot = 1; slot <= save::kTechSlotCount; ++slot) {
        const catalogue::CatalogueEntry& tech = names.techEntry(area, level, slot);
        if (tech.id == 0) continue;
        out << area << ' ' << level << " tech " << slot << ' ' << int{tech.id} << ' ';
        writeQuoted(out, tech.name);
        out << '\n';
      }
    }
  }
  finishOutput();
}

}  // namespace

int quorvane::cli::runCommandLine(int systemArgc, char** systemArgv) {
  // A patch interrupted by the user or a log-off takes back what it did before the program ends.
  fileio::interrupt::installCleanupHandlers();
  fileio::printInUtf8();
  std::vector<std::string> arguments = fileio::argumentsInUtf8(systemArgc, systemArgv);
  std::vector<char*> argvInUtf8;
  for (std::string& argument : arguments) argvInUtf8.push_back(argument.data());
  argvInUtf8.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());
  char** argv = argvInUtf8.data();
  std::ios::sync_with_stdio(false);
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

  // The command that was being parsed, for its usage: "quorvane-cli patch", or the tool.
  auto commandName = [&app] {
    std::string name = "quorvane-cli";
    for (const CLI::App* sub : app.get_subcommands()) name += " " + sub->get_name();
    return name;
  };
  auto unexpected = [](const std::string& extra) {
    return (extra.rfind('-', 0) == 0 ? "unknown option '" : "unexpected argument '") + extra + "'";
  };
  auto usageError = [](const std::string& command, const std::string& message) {
    std::cerr << "quorvane-cli: " << message << "\nTry '" << command
              << " --help' for more information.\n";
    return kExitUsage;
  };
  if (argc < 2) return usageError("quorvane-cli", "a command is required: patch, show or list");
  const std::string first = argv[1];
  if (first.empty() || first[0] != '-') {
    if (first != "patch" && first != "show" && first != "list") {
      return usageError("quorvane-cli", "unknown command '" + first + "'");
    }
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    const CLI::App* command = &app;
    for (const CLI::App* sub : app.get_subcommands()) command = sub;
    std::cout << (command == &app ? app.help() : command->help("quorvane-cli"));
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "quorvane-cli " << QUORVANE_VERSION << "\n";
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ParseError& e) {
    // An unknown option says so first, whatever else is missing.
    std::vector<CLI::App*> parsed = app.get_subcommands();
    parsed.push_back(&app);
    for (const CLI::App* command : parsed) {
      const std::vector<std::string> extras = command->remaining();
      if (!extras.empty()) return usageError(commandName(), unexpected(extras.front()));
    }
    return usageError(commandName(), e.what());
  }

  // The file a failure that names none is about: the save of patch and show.
  std::filesystem::path subject;
  try {
    if (app.got_subcommand("patch")) {
      subject = saveOf(patchOptions.slot, patchOptions.gameDir);
      runPatch(patchOptions);
    }
    if (app.got_subcommand("list")) runList(listOptions);
    if (app.got_subcommand("show")) {
      subject = saveOf(showOptions.slot, showOptions.gameDir);
      runShow(showOptions, subject);
    }
  } catch (const std::exception& e) {
    // The window's failure text (the message with a period appended), after the file.
    std::filesystem::path file = dynamic_cast<const EOutputError*>(&e) ? "" : subject;
    if (const auto* io = dynamic_cast<const fileio::EInOutError*>(&e); io && !io->Path().empty()) {
      file = io->Path();
    }
    std::cerr << "quorvane-cli: " << (file.empty() ? "" : fileio::utf8Of(file) + ": ") << e.what()
              << ".\n";
    return kExitFailure;
  }
  return 0;
}
