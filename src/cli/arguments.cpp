// SPDX-License-Identifier: MIT
#include "cli/arguments.h"

#include <algorithm>

namespace quorvane::cli {

namespace {

constexpr std::size_t kHelpColumn = 30;
constexpr std::size_t kLineWidth = 80;

// Whether a line may break at the space at `at`: any space of a text; in a usage line only one
// before an option or a group, so that an option stays beside its value.
bool mayBreakAt(std::string_view body, std::size_t at, bool usage) {
  return !usage || (at + 1 < body.size() &&
                    std::string_view("-([").find(body[at + 1]) != std::string_view::npos);
}

// `body` after `first` on lines of at most 80 columns, broken at spaces, each line after the
// first starting with `indent` spaces. A word longer than a line stands alone on its line.
void appendWrapped(std::string& text, std::string first, std::size_t indent, std::string_view body,
                   bool usage = false) {
  std::string line = std::move(first);
  while (line.size() + body.size() > kLineWidth) {
    const std::size_t room = kLineWidth - std::min(kLineWidth, line.size());
    std::size_t cut = std::string_view::npos;
    for (std::size_t at = 1; at < body.size() && (at <= room || cut == std::string_view::npos);
         ++at) {
      if (body[at] == ' ' && mayBreakAt(body, at, usage)) cut = at;
    }
    if (cut == std::string_view::npos) break;
    text += line + std::string(body.substr(0, cut)) + "\n";
    line.assign(indent, ' ');
    body.remove_prefix(cut + 1);
  }
  text += line + std::string(body) + "\n";
}

// "  --slot N                    Save slot 1-10", the help on a line of its own when the
// option's part reaches the help's column.
void appendOptionLine(std::string& text, std::string_view left, std::string_view help) {
  std::string line = "  " + std::string(left);
  if (line.size() + 1 > kHelpColumn) {
    text += line + "\n";
    line.clear();
  }
  line.resize(kHelpColumn, ' ');
  appendWrapped(text, line, kHelpColumn, help);
}

// "-V,--version", or "--slot N".
std::string optionWords(const OptionSpec& option) {
  std::string words = option.shortName.empty() ? "" : std::string(option.shortName) + ",";
  words += option.name;
  if (!option.valueName.empty()) words += " " + std::string(option.valueName);
  return words;
}

// A usage error about `word`, the option or argument it names.
UsageError errorAbout(const CommandWords& read, std::string_view word, std::string message) {
  UsageError error = read.error(std::move(message));
  error.word = word;
  return error;
}

// The folder an option was given, as this system hands it over.
std::string folderValue(const CommandWords& read, std::string_view name, std::string value) {
  const auto refuse = [&](const std::string& message) {
    return errorAbout(read, name, std::string(name) + ": " + message);
  };
  if (value.empty()) throw refuse("the folder may not be empty");
#ifdef _WIN32
  CmdFolder typed = folderFromCmd(value);
  if (!typed.swallowed.empty()) {
    const std::string bare = typed.folder.substr(0, typed.folder.size() - 1);
    throw refuse("the \\\" that ends \"" + typed.folder + "\" took the words after it (" +
                 typed.swallowed +
                 ") into the folder; in quotes, a folder that ends in \\ takes a second one "
                 "(\"" +
                 typed.folder + "\\\") or none (\"" + bare + "\")");
  }
  return typed.folder;
#else
  return value;
#endif
}

}  // namespace

bool asksForHelp(std::string_view word) {
#ifdef _WIN32
  if (word == "/?") return true;
#endif
  // A word of a POSIX command line that starts with / is a path.
  return word == "-h" || word == "--help";
}

OptionSpec versionOptionSpec() {
  return {"--version", "", "Display program version information and exit", OptionSpec::Kind::Plain,
          "-V"};
}

bool asksForVersion(std::string_view word) {
  const OptionSpec version = versionOptionSpec();
  return word == version.name || word == version.shortName;
}

CmdFolder folderFromCmd(std::string_view value) {
  const std::size_t quote = value.find('"');
  if (quote == std::string_view::npos) return {std::string(value), ""};
  std::string folder = std::string(value.substr(0, quote)) + "\\";
  std::string_view rest = value.substr(quote + 1);
  while (rest.starts_with(' ')) rest.remove_prefix(1);
  // The quote that was to close the folder may close the swallowed words instead.
  if (rest.ends_with('"')) rest.remove_suffix(1);
  return {std::move(folder), std::string(rest)};
}

std::size_t CommandWords::indexOf(std::string_view option) const {
  const auto& options = command_->options;
  const auto found =
      std::find_if(options.begin(), options.end(), [option](const OptionSpec& candidate) {
        return candidate.name == option ||
               (!candidate.shortName.empty() && candidate.shortName == option);
      });
  return static_cast<std::size_t>(found - options.begin());
}

const std::optional<std::string>& CommandWords::value(std::string_view option) const {
  return values_.at(indexOf(option));
}

std::optional<CommandWords> readCommandWords(const CommandSpec& command, std::string program,
                                             std::span<const std::string> words) {
  CommandWords read(command, std::move(program));
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (asksForHelp(word)) return std::nullopt;
    if (word == "--") {
      if (i + 1 < words.size()) throw read.error("unexpected argument '" + words[i + 1] + "'");
      break;
    }
    if (!word.starts_with("-") || word == "-") {
      throw read.error("unexpected argument '" + word + "'");
    }
    const std::size_t equals = word.find('=');
    const std::string_view name = std::string_view(word).substr(0, equals);
    const std::size_t index = read.indexOf(name);
    if (index == command.options.size()) {
      throw errorAbout(read, word, "unknown option '" + word + "'");
    }
    const OptionSpec& option = command.options[index];
    const auto refuse = [&](const std::string& message) {
      return errorAbout(read, name, std::string(name) + message);
    };
    if (read.values_[index] && option.kind != OptionSpec::Kind::Toolkit) {
      throw refuse(" is given more than once");
    }
    std::string value;
    if (option.valueName.empty()) {
      if (equals != std::string::npos) throw refuse(" takes no value");
    } else if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < words.size()) {
      // The next word is the value whatever it looks like: "--cash -1" is a wrong cash, and a
      // folder may begin with a dash.
      value = words[++i];
    } else {
      throw refuse(" needs a value: " + std::string(name) + " " + std::string(option.valueName));
    }
    if (option.kind == OptionSpec::Kind::Folder) value = folderValue(read, name, std::move(value));
    read.values_[index] = std::move(value);
  }
  return read;
}

std::string commandHelp(const CommandSpec& command, std::string_view program) {
  std::string text;
  appendWrapped(text, "", 0, command.summary);
  const std::string usage = "Usage: " + std::string(program) + " " + std::string(command.name) +
                            (command.name.empty() ? "" : " ");
  appendWrapped(text, usage, usage.size(), command.usage, true);
  text += "\nOptions:\n";
  appendOptionLine(text, "-h,--help", "Print this help message and exit");
  for (const OptionSpec& option : command.options) {
    if (option.kind != OptionSpec::Kind::Toolkit) {
      appendOptionLine(text, optionWords(option), option.help);
    }
  }
  return text;
}

std::string programHelp(std::string_view program, std::string_view summary,
                        std::span<const CommandSpec> commands) {
  std::string text = std::string(summary) + "\nUsage: " + std::string(program) +
                     " [OPTIONS] COMMAND [COMMAND OPTIONS]\n\nOptions:\n";
  appendOptionLine(text, "-h,--help", "Print this help message and exit");
  const OptionSpec version = versionOptionSpec();
  appendOptionLine(text, optionWords(version), version.help);
  text += "\nCommands (\"" + std::string(program) + " COMMAND --help\" tells of each):\n";
  for (const CommandSpec& command : commands) appendOptionLine(text, command.name, command.summary);
  return text;
}

}  // namespace quorvane::cli
