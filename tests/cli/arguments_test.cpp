// SPDX-License-Identifier: MIT
// The reader of command-line words, on a small table of options of every kind.

#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvane::cli {
namespace {

const CommandSpec& exampleTable() {
  // The order of these options matters to the expected strings below, because read() lists what it
  // found in table order.
  static const CommandSpec command{"try",
                                   "Tries the reader.",
                                   {versionOptionSpec(),
                                    {"--slot", "N", "A number"},
                                    {"--game-dir", "DIR", "A folder", OptionSpec::Kind::Folder},
                                    {"--json", "", "A flag"},
                                    {"-platform", "NAME", "", OptionSpec::Kind::Toolkit},
                                    {"-sync", "", "", OptionSpec::Kind::Toolkit}}};
  return command;
}

// What was read from `words`, as "--slot=3 --json" in the table's order; "help"; or the
// message of the usage error and, in brackets, the word it is about.
std::string read(const std::vector<std::string>& words) {
  // Folds the three outcomes of readCommandWords, values, a help request or a UsageError, into one
  // string, so that a case is just words and the text expected from them.
  try {
    const std::optional<CommandWords> w = readCommandWords(exampleTable(), "prog", words);
    if (!w) return "help";
    std::string given;
    // Walking the table instead of the words loses the order and the repeats of the command line:
    // -platform xcb -sync -platform=offscreen --json comes out as "--json -platform=offscreen
    // -sync", with the later platform value.
    for (const OptionSpec& option : exampleTable().options) {
      const std::optional<std::string>& value = w->value(option.name);
      if (!value) continue;
      given += (given.empty() ? "" : " ") + std::string(option.name);
      // An option with an empty valueName is a flag, so only its name is written, whatever value
      // is stored for it.
      if (!option.valueName.empty()) given += "=" + *value;
    }
    return given;
  } catch (const UsageError& e) {
    // Checked here, so each case that ends in a usage error also proves that the error names both
    // program and command.
    EXPECT_EQ(e.command, "prog try");
    return e.message + " [" + e.word + "]";
  }
}

TEST(ArgumentsTest, WordsAreReadAgainstTheTable) {
  struct Case {
    std::vector<std::string> words;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{"--slot", "3", "--json"}, "--slot=3 --json"},
      {{"--slot=3", "--game-dir=a b"}, "--slot=3 --game-dir=a b"},
      // A value is the next word whatever it looks like.
      {{"--slot", "-1", "--game-dir", "--json"}, "--slot=-1 --game-dir=--json"},
      {{"-V"}, "--version"},
      {{"--version"}, "--version"},
      // The toolkit's options are taken, as often as they come, with or without "=".
      {{"-platform", "xcb", "-sync", "-platform=offscreen", "--json"},
       "--json -platform=offscreen -sync"},
      {{"--slot", "1", "--help"}, "help"},
      {{"-h"}, "help"},
      {{"--frobnicate"}, "unknown option '--frobnicate' [--frobnicate]"},
      {{"-v"}, "unknown option '-v' [-v]"},
      {{"extra"}, "unexpected argument 'extra' []"},
      {{"--", "extra"}, "unexpected argument 'extra' []"},
      {{"--slot", "1", "--slot", "2"}, "--slot is given more than once [--slot]"},
      {{"--slot"}, "--slot needs a value: --slot N [--slot]"},
      {{"--json=yes"}, "--json takes no value [--json]"},
      {{"--game-dir", ""}, "--game-dir: the folder may not be empty [--game-dir]"},
      {{"--game-dir="}, "--game-dir: the folder may not be empty [--game-dir]"},
  };
  for (const Case& c : cases) {
    // The quotes keep an empty word visible in the trace: the case with an empty folder reads
    // '--game-dir' ''.
    std::string words;
    for (const std::string& word : c.words) words += "'" + word + "' ";
    SCOPED_TRACE(words);
    EXPECT_EQ(read(c.words), c.expected);
  }
}

#ifdef _WIN32
TEST(ArgumentsTest, OnWindowsSlashQuestionMarkIsHelpAndAFolderIsReadAsCmdPassesIt) {
  EXPECT_EQ(read({"/?"}), "help");
  // In a quoted "C:\Games\x\" the \" counts as a literal quote, so the program receives the folder
  // with a quote in place of its last backslash; the reader puts the backslash back.
  EXPECT_EQ(read({"--game-dir", "C:\\Games\\x\""}), "--game-dir=C:\\Games\\x\\");
  // With more words behind that quote they have become part of the value. The reader then refuses
  // the folder, and the message shows the swallowed words and both correct spellings.
  EXPECT_EQ(read({"--game-dir", "C:\\Games\\x\" --slot 4"}),
            "--game-dir: the \\\" that ends \"C:\\Games\\x\\\" took the words after it "
            "(--slot 4) into the folder; in quotes, a folder that ends in \\ takes a second "
            "one (\"C:\\Games\\x\\\\\") or none (\"C:\\Games\\x\") [--game-dir]");
}
#else
TEST(ArgumentsTest, OnPosixAWordThatStartsWithASlashIsAPathAndAQuoteIsAName) {
  // The brackets are empty because the error is about a stray argument and not about an option.
  EXPECT_EQ(read({"/?"}), "unexpected argument '/?' []");
  // A quote is an ordinary character in a POSIX file name, so the value must come through
  // unchanged.
  EXPECT_EQ(read({"--game-dir", "a\" b"}), "--game-dir=a\" b");
}
#endif

TEST(ArgumentsTest, AFolderFromCmdGetsBackTheBackslashItsQuoteTook) {
  struct Case {
    std::string value;
    CmdFolder expected;
  };
  // The first quote marks where the folder ends and stands for a lost backslash; the text after it
  // is what was swallowed, without the space between. One quote at the very end of that text is
  // dropped (--json" gives --json), while one inside it stays (--player "1).
  const std::vector<Case> cases = {
      {"C:\\Games\\x", {"C:\\Games\\x", ""}},
      {"C:\\Games\\x\"", {"C:\\Games\\x\\", ""}},
      {"C:\"", {"C:\\", ""}},
      {"C:\\Games\\x\" --slot 4", {"C:\\Games\\x\\", "--slot 4"}},
      {"C:\\Games\\x\" --player \"1", {"C:\\Games\\x\\", "--player \"1"}},
      {"C:\\Games\\x\" --json\"", {"C:\\Games\\x\\", "--json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const CmdFolder got = folderFromCmd(c.value);
    EXPECT_EQ(got.folder, c.expected.folder);
    EXPECT_EQ(got.swallowed, c.expected.swallowed);
  }
}

TEST(ArgumentsTest, TheHelpListsTheTableButNotTheToolkitsOptions) {
  const std::string help = commandHelp(exampleTable(), "prog");
  // The line break and the two spaces tie the match to the start of an option's line, so a mention
  // elsewhere in the help does not count.
  EXPECT_NE(help.find("\n  -V,--version "), std::string::npos) << help;
  EXPECT_NE(help.find("\n  --game-dir DIR "), std::string::npos) << help;
  EXPECT_EQ(help.find("platform"), std::string::npos) << help;
  EXPECT_EQ(help.find("-sync"), std::string::npos) << help;
  // A program without commands is named alone.
  const CommandSpec program{"", "Tries.", {{"--json", "", "A flag"}}};
  // An empty command name must leave no second space between the program and [OPTIONS].
  EXPECT_NE(commandHelp(program, "prog").find("Usage: prog [OPTIONS]\n"), std::string::npos);
  try {
    readCommandWords(program, "prog", std::vector<std::string>{"-x"});
    // Reached only when no exception came, which would otherwise let the test pass unnoticed.
    ADD_FAILURE() << "-x was taken";
  } catch (const UsageError& e) {
    // Again without a trailing space, unlike the "prog try" of a named command.
    EXPECT_EQ(e.command, "prog");
  }
}

}  // namespace
}  // namespace quorvane::cli
