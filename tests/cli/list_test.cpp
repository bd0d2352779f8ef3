// SPDX-License-Identifier: MIT
// quorvane-cli list: the tree with the names of the name lists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "cli/cli_fixture.h"
#include "save/save_image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

TEST_F(CliTest, ListPrintsTheMenusWithTheirTechsAndEscapedNames) {
  std::string fields, techs;
  for (int i = 1; i <= 83; ++i) fields += "Field " + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 203; ++i) techs += "Tech " + std::to_string(i) + "\r\n";
  // Field 5 (area 1, level 0) and tech 66 (its first tech) get names that need escaping.
  fields.replace(fields.find("Field 5\r"), 7, std::string("Q\"\\\x01\xe9\nz", 7));
  techs.replace(techs.find("Tech 66\r"), 7, " sp  ");
  testing::writeText(tool() / "techfields.txt", fields);
  testing::writeText(tool() / "TECH.TXT", techs);

  const ProcessResult r = cli({"list"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("1 1 field")),
            "1 0 field 5 \"Q\\\"\\\\\\x01\\xe9\\x0az\"\n"
            "1 0 tech 1 66 \" sp  \"\n"
            "1 0 tech 2 13 \"Tech 13\"\n"
            "1 0 tech 3 56 \"Tech 56\"\n");
  EXPECT_NE(r.out.find("\n1 12 field 79 \"Field 79\"\n2 0 field 23 \"Field 23\"\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\n6 4 tech 4 93 \"Tech 93\"\n"), std::string::npos);
  // 80 fields and 188 filled tech slots, one line each.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 268);

  fs::create_directory(game / "names");
  fs::copy(tool() / "techfields.txt", game / "names" / "techfields.txt");
  fs::copy(tool() / "TECH.TXT", game / "names" / "tech.txt");
  EXPECT_EQ(runProcess({QUORVANE_CLI, "list", "--dir", "names"}, game.path()).out, r.out);
}

// list --json: the same tree as one JSON document with a format number, each name in UTF-8 as
// the code page of the name lists reads it, with quotes, backslashes and control characters
// escaped.
TEST_F(CliTest, ListJsonHoldsTheTreeWithItsNamesInUtf8) {
  std::string fields, techs;
  for (int i = 1; i <= 83; ++i) fields += "Field " + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 203; ++i) techs += "Tech " + std::to_string(i) + "\r\n";
  fields.replace(fields.find("Field 5\r"), 7, std::string("Q\"\\\x01\xe9\x80z", 7));
  testing::writeText(tool() / "techfields.txt", fields);
  testing::writeText(tool() / "tech.txt", techs);

  const ProcessResult r = cli({"list", "--json"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find(", {\"slot\": 2")),
            "{\"format\": 1, \"areas\": [{\"area\": 1, \"levels\": [{\"level\": 0, \"field\": "
            "{\"id\": 5, \"name\": \"Q\\\"\\\\\\u0001\xc3\xa9\xe2\x82\xacz\"}, \"techs\": "
            "[{\"slot\": 1, \"id\": 66, \"name\": \"Tech 66\"}");
  EXPECT_NE(r.out.find("{\"level\": 12, \"field\": {\"id\": 79, \"name\": \"Field 79\"}, "
                       "\"techs\": []}]}, {\"area\": 2, \"levels\": [{\"level\": 0, "),
            std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "]}]}\n");
  // One line: 80 fields and 188 filled tech slots.
  auto count = [&](const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = r.out.find(part); at != std::string::npos;
         at = r.out.find(part, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count("\n"), 1u);
  EXPECT_EQ(count("\"field\": "), 80u);
  EXPECT_EQ(count("\"slot\": "), 188u);
  EXPECT_EQ(count("\"area\": "), 8u);
}

// Without --dir and without name lists in the working folder, list takes those installed with
// the program: beside it, as an unpacked download has them, or in share/quorvane beside its
// bin folder.
TEST_F(CliTest, ListFallsBackToTheNameListsInstalledWithTheProgram) {
  testing::TempDir names;
  for (const char* name : {"tech.txt", "techfields.txt"}) {
    fs::copy_file(fs::path(QUORVANE_SHIPPED_NAMES) / name, names / name);
  }
  const std::string expected = cli({"list", "--dir", names.path().string()}).out;
  ASSERT_NE(expected, "");
  fs::create_directories(programs / "bin");
  fs::create_directories(programs / "share");
  fs::copy_file(QUORVANE_CLI, programs / "bin" / "quorvane-cli");
  fs::copy(names.path(), programs / "share" / "quorvane");
  const ProcessResult installed =
      runProcess({(programs / "bin" / "quorvane-cli").string(), "list"}, tool());
  EXPECT_EQ(installed.exitStatus, 0) << installed.err;
  EXPECT_EQ(installed.out, expected);
  for (const char* name : {"tech.txt", "techfields.txt"}) {
    fs::copy_file(names / name, programs / name);
  }
  const ProcessResult beside = cliAsOtherUser({"list"});
  EXPECT_EQ(beside.exitStatus, 0) << beside.err;
  EXPECT_EQ(beside.out, expected);
}

// A file too large to be a name list is refused, naming it, before any of it is printed.
TEST_F(CliTest, ListRefusesANameListLargerThanOneMebibyte) {
  testing::writeText(tool() / "tech.txt", std::string((std::size_t{1} << 20) + 1, 'A'));
  testing::writeText(tool() / "techfields.txt", "Field\r\n");
  const ProcessResult r = cli({"list"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quorvane-cli: ./tech.txt: Name list too large (over 1 MiB).\n");
}

TEST_F(CliTest, ListWithoutNameListsFailsLikeTheWindow) {
  // The copy has no name lists beside it, nor installed ones next to its folder.
  const ProcessResult r = cliAsOtherUser({"list"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "quorvane-cli: ./tech.txt: File not found.\n");
  EXPECT_EQ(r.out, "");
}

// The name lists of a game named with --game-dir lie in its tool folder under any case, as
// DOS-era copies name them, found as the window finds them; anything but a regular file there
// is refused rather than passed over to the lists beside the program.
TEST_F(CliTest, ListWithGameDirTakesTheGamesOwnNameListsInAnyCase) {
  const fs::path own = game / "quorvane";
  fs::create_directory(own);
  std::string fields, techs;
  for (int i = 1; i <= 83; ++i) fields += "Own field " + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 203; ++i) techs += "Own tech " + std::to_string(i) + "\r\n";
  testing::writeText(own / "TECHFIELDS.TXT", fields);
  testing::writeText(own / "TECH.TXT", techs);
  // Run from a folder of its own, beside the program's neutral lists.
  const ProcessResult r =
      runProcess({QUORVANE_CLI, "list", "--game-dir", game.path().string()}, programs.path());
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "1 0 field 5 \"Own field 5\"");
  EXPECT_NE(r.out.find("\n1 0 tech 1 66 \"Own tech 66\"\n"), std::string::npos);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 268);

  fs::remove(own / "TECH.TXT");
  ASSERT_EQ(::mkfifo((own / "Tech.Txt").c_str(), 0666), 0);
  EXPECT_EQ(testing::runInChild([&] {
              const ProcessResult refused = runProcess(
                  {QUORVANE_CLI, "list", "--game-dir", game.path().string()}, programs.path());
              return refused.exitStatus == 1 &&
                             refused.err == "quorvane-cli: " + (own / "Tech.Txt").string() +
                                                ": File access denied.\n"
                         ? 0
                         : 1;
            }),
            0);
}

// The whole built-in tree as list prints it with the shipped name lists, against a copy of the
// table kept as text: any cell that moves fails with its line.
TEST_F(CliTest, ListOfTheShippedNameListsIsTheWholeTreeLineForLine) {
  for (const char* name : {"tech.txt", "techfields.txt"}) {
    fs::copy_file(fs::path(QUORVANE_SHIPPED_NAMES) / name, tool() / name);
  }
  const ProcessResult r = cli({"list"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  std::istringstream expected(testing::readText(QUORVANE_SHIPPED_LIST)), actual(r.out);
  std::string want, got;
  int line = 0;
  while (std::getline(expected, want)) {
    ++line;
    ASSERT_TRUE(std::getline(actual, got)) << "list ends before line " << line << ": " << want;
    EXPECT_EQ(got, want) << "line " << line;
  }
  EXPECT_EQ(line, 268);
  EXPECT_FALSE(std::getline(actual, got)) << "list goes on past line 268: " << got;
}

}  // namespace
}  // namespace quorvane
