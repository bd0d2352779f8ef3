// SPDX-License-Identifier: MIT
#pragma once

// The command line's words read as "COMMAND [--option VALUE | --option=VALUE | --flag]...",
// with each command's help drawn from the same table of options. A command runs for a
// millisecond or two, so this is a plain loop over the words: little code to load and to set
// up at every start.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::cli {

struct OptionSpec {
  std::string_view name;       // "--slot"
  std::string_view valueName;  // "N"; empty for a flag, which takes no value
  std::string help;
};

struct CommandSpec {
  std::string_view name;  // "patch"
  std::string_view summary;
  std::vector<OptionSpec> options;
  // What the usage line shows after the command's name: what is required, then "[OPTIONS]".
  std::string_view usage = "[OPTIONS]";
};

// Bad arguments: `message` says what is wrong; `command` is the command whose help to point
// to ("quorvane-cli patch"), or the program's name.
struct UsageError {
  std::string command;
  std::string message;
};

// The words given to one command, each option at most once.
class CommandWords {
 public:
  CommandWords(const CommandSpec& command, std::string program)
      : command_(&command), program_(std::move(program)), values_(command.options.size()) {}

  // The value of an option that takes one, as typed; nothing when it was not given.
  const std::optional<std::string>& value(std::string_view option) const;
  // Whether a flag (or an option with a value) was given.
  bool given(std::string_view option) const { return value(option).has_value(); }

  // "quorvane-cli patch", for messages.
  std::string commandName() const { return program_ + " " + std::string(command_->name); }
  UsageError error(std::string message) const { return {commandName(), std::move(message)}; }

 private:
  friend std::optional<CommandWords> readCommandWords(const CommandSpec&, std::string,
                                                      std::span<const std::string>);
  std::size_t indexOf(std::string_view option) const;

  const CommandSpec* command_;
  std::string program_;
  std::vector<std::optional<std::string>> values_;  // one per option of the command, flags as ""
};

// Whether a word is Windows' way to ask for help, "/?" (on Windows only).
bool asksForHelpTheWindowsWay(std::string_view word);

// Reads the words after the command's name. Nothing when they ask for the command's help
// (-h, --help, and /? on Windows); throws UsageError for an unknown option, an argument no option
// takes, an option given twice, an option without its value, a flag with one. "--" ends the
// options: every word after it is an argument, which no command takes.
std::optional<CommandWords> readCommandWords(const CommandSpec& command, std::string program,
                                             std::span<const std::string> words);

// The help of a command: its summary, its usage line and its options, in lines of at most 80
// columns (an option's help beside it, on the next line where the option is long, and wrapped
// below itself where it is longer than a line).
std::string commandHelp(const CommandSpec& command, std::string_view program);

// The program's help: what it does, its usage line, its own options and its commands.
std::string programHelp(std::string_view program, std::string_view summary,
                        std::span<const CommandSpec> commands);

}  // namespace quorvane::cli
