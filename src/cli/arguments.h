// SPDX-License-Identifier: MIT
#pragma once

// The words of a command line read as "[--option VALUE | --option=VALUE | --flag]...", against
// a table of options that also gives the help: each command of quorvane-cli has one, and the
// window has one of its own, so that both programs take their words the same way. A command
// runs for a millisecond or two, so this is a plain loop over the words: little code to load
// and to set up at every start.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::cli {

struct OptionSpec {
  enum class Kind {
    Plain,
    // A folder: never empty, and on Windows read as cmd passes a quoted one (folderFromCmd).
    Folder,
    // The toolkit's own (Qt's -platform), which the toolkit takes out of the command line
    // itself: read so that the words after it are ours, given any number of times, and left
    // out of the help.
    Toolkit,
  };
  std::string_view name;       // "--slot"
  std::string_view valueName;  // "N"; empty for a flag, which takes no value
  std::string help;
  Kind kind = Kind::Plain;
  std::string_view shortName = {};  // "-V"; empty: none
};

struct CommandSpec {
  std::string_view name;  // "patch"; empty for a program without commands (the window)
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
  std::string word = {};  // the word it is about, where it is about one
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

  // "quorvane-cli patch", for messages; the program's name where it has no commands.
  std::string commandName() const {
    return command_->name.empty() ? program_ : program_ + " " + std::string(command_->name);
  }
  UsageError error(std::string message) const { return {commandName(), std::move(message)}; }

 private:
  friend std::optional<CommandWords> readCommandWords(const CommandSpec&, std::string,
                                                      std::span<const std::string>);
  std::size_t indexOf(std::string_view option) const;

  const CommandSpec* command_;
  std::string program_;
  std::vector<std::optional<std::string>> values_;  // one per option of the command, flags as ""
};

// Whether a word asks for help: -h, --help, and on Windows "/?" too.
bool asksForHelp(std::string_view word);

// The environment variable that names the game's folder where --game-dir is not given, in both
// programs.
inline constexpr const char* kGameDirVariable = "QUORVANE_GAME_DIR";

// --version, -V: the same in both programs.
OptionSpec versionOptionSpec();
bool asksForVersion(std::string_view word);

// A folder as a Windows program is handed it from cmd. The C runtime reads \" as a quote, so
// "C:\Games\x\" arrives as C:\Games\x" (and still in quotes, taking the words after it). No
// Windows name holds a quote: a last one was the folder's backslash; one before other words
// swallowed them, and `swallowed` holds them (the folder is then what came before the quote).
struct CmdFolder {
  std::string folder;
  std::string swallowed;  // empty: none
};
CmdFolder folderFromCmd(std::string_view value);

// Reads the words after the command's name (after the program's, for the window). Nothing
// when they ask for help (asksForHelp); throws UsageError for an unknown option, an argument
// no option takes, an option given twice, an option without its value, a flag with one, an
// empty folder, and on Windows a folder whose quote swallowed the words after it. "--" ends
// the options: every word after it is an argument, which no command takes.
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
