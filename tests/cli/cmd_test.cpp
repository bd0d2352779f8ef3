// SPDX-License-Identifier: MIT
// quorvane-cli.exe as a player types it in cmd: the command lines below are given to cmd.exe
// as written, with its quoting and the C runtime's reading of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fileio/path_text.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using testing::makeSave;
using testing::ProcessResult;
using testing::TempDir;

class CmdTest : public ::testing::Test {
 protected:
  CmdTest() { testing::writeBytes(game / "save1.gam", makeSave(2)); }

  // `line` after cmd's prompt, in the folder of quorvane-cli.exe; its lines end in \n here.
  static ProcessResult typed(const std::wstring& line) {
    ProcessResult result =
        testing::runCommandLine(L"cmd.exe /c " + line, fs::path(QUORVANE_CLI).parent_path());
    for (std::string* text : {&result.out, &result.err}) std::erase(*text, '\r');
    return result;
  }

  TempDir root;
  const fs::path game = root / "Partial game";
  const bool made = fs::create_directory(game);
};

TEST_F(CmdTest, AQuotedFolderWithItsTrailingBackslashIsThatFolder) {
  const std::wstring folder = game.wstring() + L"\\";
  const ProcessResult shown =
      typed(L"quorvane-cli.exe show --slot 1 --game-dir \"" + folder + L"\"");
  EXPECT_EQ(shown.exitStatus, 0) << shown.err;
  EXPECT_NE(shown.out.find("players 2\n"), std::string::npos) << shown.out;
  EXPECT_EQ(typed(L"quorvane-cli.exe show --slot 1 \"--game-dir=" + folder + L"\"").out, shown.out);
  EXPECT_EQ(typed(L"quorvane-cli.exe show --slot 1 --game-dir \"" + game.wstring() + L"\"").out,
            shown.out);

  // The quote that cmd meant to close the folder took the words after it into the folder: that
  // is what is told, also where the words it took were a required option.
  for (const std::wstring after : {L" --player 1", L" --slot 1"}) {
    const std::wstring before = after == L" --slot 1" ? L"" : L" --slot 1";
    const ProcessResult swallowed =
        typed(L"quorvane-cli.exe show" + before + L" --game-dir \"" + folder + L"\"" + after);
    EXPECT_EQ(swallowed.exitStatus, 2);
    const std::string said = "quorvane-cli: --game-dir: the \\\" that ends \"" +
                             fileio::utf8Of(folder) + "\" took the words after it (" +
                             fileio::utf8Of(after.substr(1)) + ") into the folder;";
    EXPECT_EQ(swallowed.err.rfind(said, 0), 0u) << swallowed.err;
  }
}

TEST_F(CmdTest, SlashQuestionMarkIsHelpAndTheHelpNamesTheVariableTheWindowsWay) {
  const ProcessResult help = typed(L"quorvane-cli.exe --help");
  EXPECT_EQ(typed(L"quorvane-cli.exe /?").out, help.out);
  EXPECT_EQ(typed(L"quorvane-cli.exe /?").exitStatus, 0);
  const ProcessResult patchHelp = typed(L"quorvane-cli.exe patch /?");
  EXPECT_EQ(patchHelp.exitStatus, 0);
  EXPECT_EQ(patchHelp.out, typed(L"quorvane-cli.exe patch --help").out);
  EXPECT_NE(patchHelp.out.find("%QUORVANE_GAME_DIR%"), std::string::npos) << patchHelp.out;
  EXPECT_EQ(patchHelp.out.find("$QUORVANE_GAME_DIR"), std::string::npos);
}

TEST_F(CmdTest, AFolderThatIsNotThereIsNamed) {
  const fs::path missing = root / "x";
  const ProcessResult r = typed(L"quorvane-cli.exe show --slot 1 --game-dir \"" +
                                (missing / "deeper").wstring() + L"\"");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "quorvane-cli: " + fileio::utf8Of(missing / "deeper" / "save1.gam") +
                       ": Invalid filename. (the folder " + fileio::utf8Of(missing) +
                       " does not exist)\n");
}

}  // namespace
}  // namespace quorvane
