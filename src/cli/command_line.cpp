// SPDX-License-Identifier: MIT
// quorvane-cli: the window's work from the command line, for scripts and for players without
// a desktop. Exit status 0 on success, 1 when a file step fails (the window's failure text on
// standard error), 2 for bad arguments.

#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/name_list_loader.h"
#include "catalogue/presets.h"
#include "catalogue/tech_tree.h"
#include "cli/arguments.h"
#include "fileio/file.h"
#include "fileio/interrupt_cleanup.h"
#include "fileio/io_error.h"
#include "save/patch.h"

namespace {

namespace save = quorvane::save;
namespace catalogue = quorvane::catalogue;
namespace fileio = quorvane::fileio;
namespace cli = quorvane::cli;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::string_view kProgram = "quorvane-cli";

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
int decimalOption(const cli::CommandWords& words, const std::string& name, const std::string& text,
                  int low, int high) {
  const std::optional<long long> value = parseDecimal(text);
  if (!value) throw words.error(name + ": '" + text + "' is not a decimal number");
  if (*value < low || *value > high) {
    throw words.error(name + ": '" + text + "' is not in " + std::to_string(low) + ".." +
                      std::to_string(high));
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

// The folder an option names (its default when not given); an empty one is a usage error.
std::string folderOption(const cli::CommandWords& words, const std::string& name,
                         const std::string& fallback) {
  const std::optional<std::string>& value = words.value(name);
  if (value && value->empty()) throw words.error(name + ": the folder may not be empty");
  return value.value_or(fallback);
}

// Output that did not reach standard output: a full disk, a closed pipe, /dev/full.
class EOutputError : public quorvane::Exception {
 public:
  explicit EOutputError(int err)
      : Exception(std::string("standard output: ") + std::strerror(err)) {}
};

// Standard output through the C library's buffer (a long run goes straight to the system);
// the first failure's error is kept for the message.
class Output {
 public:
  void write(std::string_view text) {
    if (text.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && error_ == 0) {
      error_ = errno != 0 ? errno : EIO;
    }
  }
  void write(char c) { write(std::string_view(&c, 1)); }

  // Flushes standard output; fails when any of it could not be written.
  void finish() {
    errno = 0;
    if (std::fflush(stdout) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    if (error_ == 0 && std::ferror(stdout)) error_ = EIO;
    if (error_ != 0) throw EOutputError(error_);
  }

 private:
  int error_ = 0;
};

void printError(const std::string& text) {
  std::fputs(text.c_str(), stderr);
}

const cli::OptionSpec kSlotOption{"--slot", "N",
                                  "Save slot 1-10 (10 is Auto Save, save10.gam); required"};
const cli::OptionSpec kGameDirOption{"--game-dir", "DIR", "Folder holding the saves (default: ..)"};

const std::array<cli::CommandSpec, 3> kCommands{{
    {"patch",
     "Set the research state (and cash) of every player of one save slot.",
     {kSlotOption,
      {"--levels", "L1,...,L8", "The eight area levels, each 0 to the area's highest level"},
      {"--preset", "NAME",
       "The eight levels of a preset instead: " + presetNameList() +
           " (or the names show prints, such as \"" +
           std::string(catalogue::kPresets.back().caption) + "\")"},
      {"--cash", "V", "Also set every player's cash to V (0-64000)"},
      {"--no-tech", "", "Patch nothing (cash included); the save is written back as read"},
      kGameDirOption}},
    {"show",
     "Print each player's cash and tech levels as one save slot records them; writes nothing.",
     {kSlotOption, kGameDirOption, {"--json", "", "Print JSON instead of text"}}},
    {"list",
     "Print the tech fields and techs of every area with their names, as the menus show them.",
     {{"--dir", "DIR",
       "Folder holding tech.txt and techfields.txt (default: the working folder)"}}},
}};

struct PatchOptions {
  int slot = 0;
  std::optional<save::AreaLevels> levels;
  std::optional<int> cash;
  bool noTech = false;
  std::string gameDir;
};

int slotOption(const cli::CommandWords& words) {
  const std::optional<std::string>& slot = words.value("--slot");
  if (!slot) throw words.error("--slot is required");
  return decimalOption(words, "--slot", *slot, 1, save::kSlotCount);
}

// The eight levels "L1,...,L8", each a decimal number up to its area's highest level.
save::AreaLevels levelsOption(const cli::CommandWords& words, const std::string& text) {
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

PatchOptions patchOptions(const cli::CommandWords& words) {
  PatchOptions options;
  options.slot = slotOption(words);
  const std::optional<std::string>& levels = words.value("--levels");
  const std::optional<std::string>& preset = words.value("--preset");
  if (levels && preset) throw words.error("--levels excludes --preset");
  if (const std::optional<std::string>& cash = words.value("--cash")) {
    options.cash = decimalOption(words, "--cash", *cash, 0, 64000);
  }
  options.noTech = words.given("--no-tech");
  options.gameDir = folderOption(words, "--game-dir", "..");
  if (preset) {
    const auto named = catalogue::presetNamed(*preset);
    if (!named) throw words.error("--preset: '" + *preset + "' is none of " + presetNameList());
    options.levels = named->levels;
  }
  if (levels) options.levels = levelsOption(words, *levels);
  if (!options.noTech && !options.levels) {
    throw words.error("--levels or --preset (unless --no-tech is given) is required");
  }
  return options;
}

// The save of a slot as the commands find it.
std::filesystem::path saveOf(int slot, const std::string& gameDir) {
  return *save::savePath(slot, fileio::pathFromUtf8(gameDir));
}

void runPatch(const PatchOptions& options) {
  save::PatchRequest request;
  request.slot = options.slot;
  // --no-tech writes the save back as it was read, as the window's cleared tech box does.
  if (!options.noTech) {
    request.levels = options.levels;
    if (options.cash) request.cash = static_cast<std::uint16_t>(*options.cash);
  }
  auto image = std::make_unique_for_overwrite<save::SaveImage>();
  const save::SaveFile::Report report = save::runPatch(request, *image, catalogue::TechTreeIds{},
                                                       fileio::pathFromUtf8(options.gameDir));
  for (const std::string& warning : report.warnings) {
    printError("quorvane-cli: warning: " + warning + "\n");
  }
}

void runShow(bool json, int slot, const std::filesystem::path& path) {
  auto image = std::make_unique_for_overwrite<save::SaveImage>();
  for (const std::string& warning : save::readSaveReadOnly(path, *image).warnings) {
    printError("quorvane-cli: " + warning + "\n");
  }
  const int count = save::playerCount(*image);
  if (count > save::kMaxPlayers) throw save::EInvalidPlayerCount(count);

  const catalogue::TechTreeIds ids;
  std::string text = "players " + std::to_string(count) + "\n";
  std::string jsonText = "{\"slot\": " + std::to_string(slot) + ", \"players\": [";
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
      jsonLevels += (area > 1 ? ", " : "") + (level ? std::to_string(*level) : std::string("null"));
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
  out.write(json ? jsonText : text);
  out.finish();
}

// Whether none of the 64 bytes at `bytes` needs an escape in a quoted name. Sixteen at a time
// with the compiler's vector types: a name can be a hundred megabytes long, and a byte at a
// time would cost more than reading it.
bool plainSixtyFour(const char* bytes) {
  using Sixteen = unsigned char __attribute__((vector_size(16)));
  Sixteen escaped{};
  for (std::size_t at = 0; at < 64; at += sizeof(Sixteen)) {
    Sixteen x;
    std::memcpy(&x, bytes + at, sizeof x);
    escaped |= reinterpret_cast<Sixteen>((x - 0x20 > 0x5E) | (x == '"') | (x == '\\'));
  }
  std::uint64_t halves[2];
  std::memcpy(halves, &escaped, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

// Writes a piece of a name as it stands between double quotes, readable by scripts: printable
// ASCII stands as it is but for the double quote and the backslash, which get a backslash;
// every other byte is written as a backslash, x and two lower-case hex digits. Runs that need
// no escape go out whole, so that a name of any length costs one pass and no copy.
void writeEscaped(Output& out, std::string_view piece) {
  static const char kHex[] = "0123456789abcdef";
  auto plain = [](unsigned char byte) {
    return byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\';
  };
  std::size_t at = 0;
  while (at < piece.size()) {
    std::size_t end = at;
    while (end + 64 <= piece.size() && plainSixtyFour(piece.data() + end)) end += 64;
    while (end < piece.size() && plain(static_cast<unsigned char>(piece[end]))) ++end;
    out.write(piece.substr(at, end - at));
    if (end == piece.size()) break;
    const auto byte = static_cast<unsigned char>(piece[end]);
    if (byte == '"' || byte == '\\') {
      const char escaped[] = {'\\', piece[end]};
      out.write(std::string_view(escaped, 2));
    } else {
      const char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      out.write(std::string_view(escaped, 4));
    }
    at = end + 1;
  }
}

void runList(const std::string& dir) {
  catalogue::NameListIndex names(fileio::pathFromUtf8(dir));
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

// "quorvane-cli: MESSAGE" and a pointer to the help of the command it is about.
int usageError(const cli::UsageError& error) {
  printError("quorvane-cli: " + error.message + "\nTry '" + error.command +
             " --help' for more information.\n");
  return kExitUsage;
}

constexpr std::string_view kSummary =
    "quorvane-cli: edits the research state and cash of the players in a saved game.";

// Runs one command on its words; its exit status.
int runCommand(const cli::CommandSpec& command, std::span<const std::string> words) {
  const std::optional<cli::CommandWords> read =
      cli::readCommandWords(command, std::string(kProgram), words);
  if (!read) {
    Output out;
    out.write(cli::commandHelp(command, kProgram));
    out.finish();
    return 0;
  }
  // Every argument is checked before any file is touched.
  std::optional<PatchOptions> patch;
  int showSlot = 0;
  std::string folder;
  if (command.name == "patch") {
    patch = patchOptions(*read);
  } else if (command.name == "show") {
    showSlot = slotOption(*read);
    folder = folderOption(*read, "--game-dir", "..");
  } else {
    folder = folderOption(*read, "--dir", ".");
  }

  // The file a failure that names none is about: the save of patch and show.
  std::filesystem::path subject;
  try {
    if (patch) {
      subject = saveOf(patch->slot, patch->gameDir);
      runPatch(*patch);
    } else if (command.name == "show") {
      subject = saveOf(showSlot, folder);
      runShow(read->given("--json"), showSlot, subject);
    } else {
      runList(folder);
    }
  } catch (const std::exception& e) {
    // The window's failure text (the message with a period appended), after the file.
    std::filesystem::path file = dynamic_cast<const EOutputError*>(&e) ? "" : subject;
    if (const auto* io = dynamic_cast<const fileio::EInOutError*>(&e); io && !io->Path().empty()) {
      file = io->Path();
    }
    printError("quorvane-cli: " + (file.empty() ? "" : fileio::utf8Of(file) + ": ") + e.what() +
               ".\n");
    return kExitFailure;
  }
  return 0;
}

}  // namespace

int quorvane::cli::runCommandLine(int argc, char** argv) {
  // A patch interrupted by the user or a log-off takes back what it did before the program ends.
  fileio::interrupt::installCleanupHandlers();
  fileio::printInUtf8();
  const std::vector<std::string> arguments = fileio::argumentsInUtf8(argc, argv);
  const std::string program(kProgram);
  try {
    if (arguments.size() < 2) {
      throw UsageError{program, "a command is required: patch, show or list"};
    }
    const std::string& first = arguments[1];
    if (first == "-h" || first == "--help" || first == "--version") {
      Output out;
      out.write(first == "--version" ? program + " " + QUORVANE_VERSION + "\n"
                                     : programHelp(kProgram, kSummary, kCommands));
      out.finish();
      return 0;
    }
    if (first.starts_with("-")) throw UsageError{program, "unknown option '" + first + "'"};
    for (const CommandSpec& command : kCommands) {
      if (command.name == first) {
        return runCommand(command, std::span(arguments).subspan(2));
      }
    }
    throw UsageError{program, "unknown command '" + first + "'"};
  } catch (const UsageError& error) {
    return usageError(error);
  } catch (const EOutputError& error) {
    printError(std::string("quorvane-cli: ") + error.what() + ".\n");
    return kExitFailure;
  }
}
