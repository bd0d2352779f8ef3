// SPDX-License-Identifier: MIT
// quorvane-cli: the window's work from the command line, for scripts and for players without
// a desktop. Exit status 0 on success, 1 when a file step fails (the window's failure text on
// standard error), 2 for bad arguments. Each command lives in the file of its name.

#include "cli/command_line.h"

#include <array>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/output.h"
#include "fileio/interrupt_cleanup.h"
#include "fileio/io_error.h"
#include "fileio/path_text.h"
#include "fileio/program.h"
#include "text/failure_text.h"

std::span<const std::unique_ptr<quorvane::cli::Command>> quorvane::cli::commands() {
  static const std::array<std::unique_ptr<Command>, 4> all{makePatchCommand(), makeShowCommand(),
                                                           makeRestoreCommand(), makeListCommand()};
  return all;
}

namespace {

namespace fileio = quorvane::fileio;
namespace cli = quorvane::cli;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

using cli::EOutputError;
using cli::kProgram;
using cli::Output;
using cli::printError;

// "quorvane-cli: MESSAGE" and a pointer to the help of the command it is about.
int usageError(const cli::UsageError& error) {
  printError(error.message + "\nTry '" + error.command + " --help' for more information.");
  return kExitUsage;
}

constexpr std::string_view kSummary =
    "quorvane-cli: edits the research state and cash of the players in a saved game.";

// Why a file step found no path to `file` (I/O error 3): the first folder on the way that is
// not there, or that is a file; nothing when every folder on the way is one.
std::string missingFolderOn(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> folders;
  for (std::filesystem::path folder = file.parent_path(); folder.has_relative_path();
       folder = folder.parent_path()) {
    folders.push_back(folder);
  }
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(*folder, ec);
    if (!std::filesystem::exists(status)) {
      return "the folder " + fileio::utf8Of(*folder) + " does not exist";
    }
    if (!std::filesystem::is_directory(status)) return fileio::utf8Of(*folder) + " is not a folder";
  }
  return "";
}

// Runs one command on its words; its exit status.
int runCommand(cli::Command& command, std::span<const std::string> words) {
  const std::optional<cli::CommandWords> read =
      cli::readCommandWords(command.definition(), std::string(kProgram), words);
  if (!read) {
    Output out;
    out.write(cli::commandHelp(command.definition(), kProgram));
    out.finish();
    return 0;
  }
  // Every argument is checked before any file is touched.
  command.read(*read);

  try {
    command.run();
  } catch (const std::exception& e) {
    // The window's failure text (the message with a period appended), after the file, which
    // for a failure that names none is the command's own: looked for only now, as a command
    // that succeeds needs no name for it.
    std::filesystem::path file =
        dynamic_cast<const EOutputError*>(&e) ? std::filesystem::path() : command.subject();
    const auto* io = dynamic_cast<const fileio::EInOutError*>(&e);
    if (io && !io->Path().empty()) file = io->Path();
    // A code the text gives only as its number gets a few words on what it means; a failure
    // with words of its own needs none.
    const bool ownWords = io && e.what() != fileio::ioErrorText(io->ErrorCode());
    const std::string reason = !io || ownWords         ? ""
                               : !io->Reason().empty() ? io->Reason()
                               : io->ErrorCode() == fileio::kErrorPathNotFound && !file.empty()
                                   ? missingFolderOn(file)
                                   : fileio::ioErrorReason(io->ErrorCode());
    printError((file.empty() ? "" : fileio::utf8Of(file) + ": ") +
               quorvane::text::failureText(e.what()) + (reason.empty() ? "" : " (" + reason + ")"));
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
      std::string names;
      for (const auto& command : commands()) {
        names += std::string(names.empty()                  ? ""
                             : command == commands().back() ? " or "
                                                            : ", ") +
                 std::string(command->definition().name);
      }
      throw UsageError{program, "a command is required: " + names};
    }
    const std::string& first = arguments[1];
    if (asksForHelp(first) || asksForVersion(first)) {
      std::vector<CommandSpec> specs;
      for (const auto& command : commands()) specs.push_back(command->definition());
      Output out;
      out.write(asksForVersion(first) ? program + " " + QUORVANE_VERSION + "\n"
                                      : programHelp(kProgram, kSummary, specs));
      out.finish();
      return 0;
    }
    if (first.starts_with("-")) throw UsageError{program, "unknown option '" + first + "'"};
    for (const auto& command : commands()) {
      if (command->definition().name == first) {
        return runCommand(*command, std::span(arguments).subspan(2));
      }
    }
    throw UsageError{program, "unknown command '" + first + "'"};
  } catch (const UsageError& error) {
    return usageError(error);
  } catch (const EOutputError& error) {
    printError(quorvane::text::failureText(error.what()));
    return kExitFailure;
  }
}
