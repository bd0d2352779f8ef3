// SPDX-License-Identifier: MIT
#pragma once
// What the tests of quorvane-cli as a process share: a game folder with the tool's folder one
// level below it, and the tool run there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quorvane {

// A game folder holding the saves, with the tool's folder one level below it.
class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    using std::filesystem::perms;
    std::filesystem::create_directory(tool());
    const std::filesystem::path copy = programs.path() / "quorvane-cli";
    std::filesystem::copy_file(QUORVANE_CLI, copy);
    std::filesystem::permissions(copy, perms::owner_all | perms::group_read | perms::group_exec |
                                           perms::others_read | perms::others_exec);
  }
  std::filesystem::path tool() const { return game / "tool"; }
  testing::ProcessResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), QUORVANE_CLI);
    return testing::runProcess(args, tool());
  }
  // The tool run as another user, from a copy that user can reach wherever the build lies.
  // Call it in that user's process; the copy is made beforehand.
  testing::ProcessResult cliAsOtherUser(std::vector<std::string> args) {
    args.insert(args.begin(), (programs.path() / "quorvane-cli").string());
    return testing::runProcess(args, tool());
  }
  testing::TempDir game;
  testing::TempDir programs;
};

}  // namespace quorvane
