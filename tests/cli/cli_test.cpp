#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "save/save_image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using save::cashOffset;
using save::fieldStatusOffset;
using save::techStatusOffset;
using testing::folderEntries;
using testing::makeSave;
using testing::ProcessResult;
using testing::readBytes;
using testing::runProcess;
using testing::TempDir;
using testing::writeBytes;

// A game folder holding the saves, with the tool's folder one level below it.
class CliTest : public ::testing::Test {
 protected:
  CliTest() { fs::create_directory(tool()); }
  fs::path tool() const { return game / "tool"; }
  ProcessResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), QUORVANE_CLI);
    return runProcess(args, tool());
  }
  TempDir game;
};

TEST_F(CliTest, PatchRewritesEveryPlayerSilently) {
  writeBytes(game / "save3.gam", makeSave(2, 2));
  const ProcessResult r =
      cli({"patch", "--slot", "3", "--levels", "5,4,3,3,3,2,3,2", "--cash", "64000"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const auto bytes = readBytes(game / "save3.gam");
  for (int p : {1, 2}) {
    EXPECT_EQ(bytes[cashOffset(p)], 0x00);
    EXPECT_EQ(bytes[cashOffset(p) + 1], 0xFA);
    EXPECT_EQ(bytes[fieldStatusOffset(p, 20)], 1);  // area 1, level 6
    EXPECT_EQ(bytes[fieldStatusOffset(p, 64)], 2);  // area 1, level 5
    EXPECT_EQ(bytes[techStatusOffset(p, 66)], 3);   // area 1, level 0
    EXPECT_EQ(bytes[techStatusOffset(p, 4)], 1);    // area 1, level 5
  }
  EXPECT_EQ(folderEntries(game.path()), (std::vector<std::string>{"save3.gam", "tool"}));
}

TEST_F(CliTest, NoTechWritesTheSaveBackUnchangedAndGameDirPointsElsewhere) {
  fs::create_directory(game / "other");
  const auto before = makeSave(2, 2);
  writeBytes(game / "other" / "save10.gam", before);
  const ProcessResult r =
      cli({"patch", "--slot", "10", "--no-tech", "--cash", "500", "--game-dir", "../other"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(readBytes(game / "other" / "save10.gam"), before);
}

TEST_F(CliTest, FailedFileStepPrintsTheFailureTextAndExitsWithOne) {
  writeBytes(game / "save2.gam", std::vector<std::uint8_t>(1000, 1));
  writeBytes(game / "save4.gam", makeSave(200, 2));
  const struct {
    const char* slot;
    const char* text;
  } cases[] = {
      {"1", "File not found.\n"},
      {"2", "Read beyond end of file.\n"},
      {"4", "Invalid player count 200.\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = cli({"patch", "--slot", c.slot, "--levels", "0,1,1,1,2,0,0,0"});
    EXPECT_EQ(r.exitStatus, 1) << c.slot;
    EXPECT_EQ(r.err, c.text);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(game / "save1.gam"));
  EXPECT_EQ(readBytes(game / "save4.gam"), makeSave(200, 2));
}

TEST_F(CliTest, ReadOnlySaveIsRefusedAndLeftAlone) {
  const auto before = makeSave(1, 2);
  writeBytes(game / "save1.gam", before);
  ::chmod((game / "save1.gam").c_str(), 0444);
  const int outcome = testing::runUnprivileged([&] {
    const ProcessResult r = cli({"patch", "--slot", "1", "--levels", "0,0,0,0,0,0,0,0"});
    return r.exitStatus == 1 && r.err == "File access denied.\n" ? 0 : 1;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(readBytes(game / "save1.gam"), before);
}

TEST_F(CliTest, BadArgumentsGiveUsageAndExitWithTwo) {
  writeBytes(game / "save1.gam", makeSave(1, 2));
  const std::vector<std::vector<std::string>> cases = {
      {"patch", "--slot", "0", "--levels", "0,0,0,0,0,0,0,0"},
      {"patch", "--slot", "11", "--levels", "0,0,0,0,0,0,0,0"},
      {"patch", "--slot", "1", "--levels", "0,0,0,0,0,0,0"},
      {"patch", "--slot", "1", "--levels", "0,0,0,0,0,0,0,0,0"},
      {"patch", "--slot", "1", "--levels", "0,8,0,0,0,0,0,0"},
      {"patch", "--slot", "1", "--levels", "-1,0,0,0,0,0,0,0"},
      {"patch", "--slot", "1", "--levels", "0,0,0,0,0,0,0,x"},
      {"patch", "--slot", "1", "--levels", "0,0,0,0,0,0,0,0", "--cash", "64001"},
      {"patch", "--slot", "1"},
      {"patch", "--levels", "0,0,0,0,0,0,0,0"},
      {"patch", "--slot", "1", "--no-tech", "--bogus"},
      {"frobnicate"},
      {},
  };
  for (const auto& args : cases) {
    const ProcessResult r = cli(args);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_EQ(r.exitStatus, 2) << joined;
    EXPECT_NE(r.err.find("Usage:"), std::string::npos) << joined << "\n" << r.err;
  }
  EXPECT_EQ(readBytes(game / "save1.gam"), makeSave(1, 2));
}

TEST_F(CliTest, HelpPrintsUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"patch", "--help"}}) {
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.out.find("Usage:"), std::string::npos);
  }
  EXPECT_NE(cli({"patch", "--help"}).out.find("--levels"), std::string::npos);
}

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

TEST_F(CliTest, ListWithoutNameListsFailsLikeTheWindow) {
  const ProcessResult r = cli({"list"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "File not found.\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace quorvane
