// SPDX-License-Identifier: MIT
#pragma once

// One command of quorvane-cli: its words and help, and what it does with them. The table of
// commands (commands()) is what the program's help, its dispatch and its completion offer.

#include <filesystem>
#include <memory>
#include <span>

#include "cli/arguments.h"

namespace quorvane::cli {

class Command {
 public:
  explicit Command(CommandSpec definition) : definition_(std::move(definition)) {}
  virtual ~Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  const CommandSpec& definition() const { return definition_; }
  // Checks every argument before any file is touched; throws UsageError for a bad one.
  virtual void read(const CommandWords& words) = 0;
  // The file a failure that names none is about (once read): the save of patch and show.
  virtual std::filesystem::path subject() const { return {}; }
  // Does the work; a failure throws.
  virtual void run() = 0;

 private:
  CommandSpec definition_;
};

std::unique_ptr<Command> makePatchCommand();
std::unique_ptr<Command> makeShowCommand();
std::unique_ptr<Command> makeListCommand();
std::unique_ptr<Command> makeRestoreCommand();

// Every command, in the order the help lists them.
std::span<const std::unique_ptr<Command>> commands();

}  // namespace quorvane::cli
