// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "cli/cli_fixture.h"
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

TEST_F(CliTest, PatchRewritesEveryPlayerSilently) {
  // A save of two players, so the loop below can see that the patch reaches both and not just the
  // first.
  writeBytes(game / "save3.gam", makeSave(2, 2));
  const ProcessResult r =
      cli({"patch", "--slot", "3", "--levels", "5,4,3,3,3,2,3,2", "--cash", "64000"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const auto bytes = readBytes(game / "save3.gam");
  // 64000 is 0xFA00 and is stored low byte first, hence 0x00 and then 0xFA. Area 1 is set to level
  // 5: the field of that level gets status 2, the field above it 1, a tech of level 0 gets 3 and a
  // tech of level 5 still has 1.
  for (int p : {1, 2}) {
    EXPECT_EQ(bytes[cashOffset(p)], 0x00);
    EXPECT_EQ(bytes[cashOffset(p) + 1], 0xFA);
    EXPECT_EQ(bytes[fieldStatusOffset(p, 20)], 1);  // area 1, level 6
    EXPECT_EQ(bytes[fieldStatusOffset(p, 64)], 2);  // area 1, level 5
    EXPECT_EQ(bytes[techStatusOffset(p, 66)], 3);   // area 1, level 0
    EXPECT_EQ(bytes[techStatusOffset(p, 4)], 1);    // area 1, level 5
  }
  // The exact listing also proves that no temporary or backup file stays beside the save.
  EXPECT_EQ(folderEntries(game.path()), (std::vector<std::string>{"save3.gam", "tool"}));
}

TEST_F(CliTest, NoTechWritesTheSaveBackUnchangedAndGameDirPointsElsewhere) {
  // The option's ../other is relative to the tool folder, where cli() runs the program, so it
  // means this folder.
  fs::create_directory(game / "other");
  const auto before = makeSave(2, 2);
  writeBytes(game / "other" / "save10.gam", before);
  // Each value either as the next word or after an equals sign.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"patch", "--slot", "10", "--no-tech", "--game-dir", "../other"},
        std::vector<std::string>{"patch", "--slot=10", "--no-tech", "--game-dir=../other"}}) {
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // The second round works on the file the first one wrote back, so an unchanged result here
    // covers both spellings.
    EXPECT_EQ(readBytes(game / "other" / "save10.gam"), before);
  }
  // Slot 10 of the default game folder must not come into being when the option points elsewhere.
  EXPECT_FALSE(fs::exists(game / "save10.gam"));
}

TEST_F(CliTest, FailedFileStepPrintsTheFailureTextAndExitsWithOne) {
  // Slot 1 is left missing on purpose, slot 2 is too short to hold a save, and slot 4 has the full
  // size but an impossible player count, so each case fails at a different check.
  writeBytes(game / "save2.gam", std::vector<std::uint8_t>(1000, 1));
  writeBytes(game / "save4.gam", makeSave(200, 2));
  const struct {
    const char* slot;
    const char* text;
  } cases[] = {
      {"1", "quorvane-cli: ../save1.gam: File not found.\n"},
      {"2", "quorvane-cli: ../save2.gam: Read beyond end of file.\n"},
      {"4", "quorvane-cli: ../save4.gam: Invalid player count 200.\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = cli({"patch", "--slot", c.slot, "--levels", "0,1,1,1,2,0,0,0"});
    EXPECT_EQ(r.exitStatus, 1) << c.slot;
    EXPECT_EQ(r.err, c.text);
    EXPECT_EQ(r.out, "");
  }
  // A patch that fails must neither create the missing save nor touch the one it refused.
  EXPECT_FALSE(fs::exists(game / "save1.gam"));
  EXPECT_EQ(readBytes(game / "save4.gam"), makeSave(200, 2));
}

TEST_F(CliTest, ReadOnlySaveIsRefusedAndLeftAlone) {
  const auto before = makeSave(1, 2);
  writeBytes(game / "save1.gam", before);
  ::chmod((game / "save1.gam").c_str(), 0444);
  // An EXPECT that fails in another process would not be counted by this one, so the lambda
  // reduces its checks to a status: 0 when both hold, 1 otherwise.
  const int outcome = testing::runUnprivileged([&] {
    // The arguments are valid, which leaves the file's mode as the only reason to refuse.
    const ProcessResult r = cliAsOtherUser({"patch", "--slot", "1", "--levels", "0,0,0,0,0,0,0,0"});
    return r.exitStatus == 1 && r.err == "quorvane-cli: ../save1.gam: File access denied.\n" ? 0
                                                                                             : 1;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(readBytes(game / "save1.gam"), before);
  // No write permission for anyone stops whoever runs the tests too, root included.
  struct stat st {};
  ::stat((game / "save1.gam").c_str(), &st);
  // Root may open a 0444 file for writing, so when the tests run as root this refusal cannot come
  // from a failed open; the tool has to respect the mode itself.
  const ProcessResult r = cli({"patch", "--slot", "1", "--levels", "0,0,0,0,0,0,0,0"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "quorvane-cli: ../save1.gam: File access denied.\n");
  struct stat after {};
  ::stat((game / "save1.gam").c_str(), &after);
  // The same inode shows that the save was not replaced by a new file under its name, which equal
  // bytes alone would not reveal.
  EXPECT_EQ(after.st_ino, st.st_ino);
  EXPECT_EQ(readBytes(game / "save1.gam"), before);
}

// None of these may make a command wait: each is refused at once, or the child is killed at
// the limit and the test fails.
TEST_F(CliTest, FilesThatAreNotRegularAreRefusedAtOnce) {
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  ASSERT_EQ(::mkfifo((game / "save1.gam").c_str(), 0666), 0);
  // Following this link would lead a patch to a device, and replacing the name would destroy the
  // link; the checks at the end look for both.
  fs::create_symlink("/dev/null", game / "save2.gam");
  // The list command meets its FIFO under the name of a name list in its working folder.
  ASSERT_EQ(::mkfifo((tool() / "tech.txt").c_str(), 0666), 0);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (game / "save3.gam").string();
  // The size must be strictly smaller: the address starts zeroed, so the one byte left over ends
  // the path.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  // Binding is what creates the socket file at save3.gam; nothing needs to listen on it.
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::pair<std::vector<std::string>, std::string> commands[] = {
      {{"show", "--slot", "1"}, "../save1.gam"},
      {{"show", "--slot", "3"}, "../save3.gam"},
      {{"patch", "--slot", "3", "--no-tech"}, "../save3.gam"},
      {{"patch", "--slot", "1", "--no-tech"}, "../save1.gam"},
      {{"patch", "--slot", "2", "--no-tech"}, "../save2.gam"},
      {{"list"}, "./tech.txt"},
  };
  for (const auto& [command, file] : commands) {
    // The third word is the slot number; list has one word only, so it must not be indexed there.
    SCOPED_TRACE(command[0] + " " + (command.size() > 2 ? command[2] : ""));
    // Running in a child puts a time limit on a command that hangs. The result travels back as its
    // exit status, since expectations inside the child would be lost.
    EXPECT_EQ(testing::runInChild([&] {
                const ProcessResult r = cli(command);
                return r.exitStatus == 1 &&
                               r.err == "quorvane-cli: " + file + ": File access denied.\n"
                           ? 0
                           : 1;
              }),
              0);
  }
  // Writing a new file over any of these names would turn it into a regular file, so the types are
  // checked after all commands have run.
  EXPECT_TRUE(fs::is_fifo(game / "save1.gam"));
  EXPECT_TRUE(fs::is_symlink(game / "save2.gam"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_socket(game / "save3.gam"));
  ::close(socket);
}

TEST_F(CliTest, BadArgumentsGiveUsageAndExitWithTwo) {
  // A valid save in slot 1 gives a wrongly accepted command something to change, which the last
  // check of the test would notice.
  writeBytes(game / "save1.gam", makeSave(1, 2));
  // Most rows are a good command with one fault: a slot outside 1 to 10, seven or nine levels in
  // place of eight, a level 8 in area 2, which ends at 7, cash above 64000, or options that
  // exclude or repeat each other. A patch with a slot but nothing to change is refused too.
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
      {"patch", "--slot", "1", "--slot", "2", "--no-tech"},
      {"patch", "--slot", "1", "--levels", "0,0,0,0,0,0,0,0", "--preset", "average"},
      {"patch", "--slot", "1", "--no-tech", "--preset", "average"},
      {"patch", "--no-tech", "--slot"},
      {"patch", "--slot=1", "--no-tech=yes"},
      {"show", "--slot", "1", "extra"},
      {"show", "--slot", "1", "-"},
      {"list", "--dir", ".", "--game-dir", ".."},
      {"frobnicate"},
      {},
  };
  for (const auto& args : cases) {
    const ProcessResult r = cli(args);
    // The words are joined only to name the failing row in the messages.
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_EQ(r.exitStatus, 2) << joined;
    // One line that says what is wrong, one that points to the help; not the whole help.
    EXPECT_EQ(r.err.rfind("quorvane-cli: ", 0), 0u) << joined << "\n" << r.err;
    // Exactly two line ends: the full help, or a message without the pointer to it, would give
    // another count.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << joined << "\n" << r.err;
    EXPECT_NE(r.err.find("\nTry 'quorvane-cli"), std::string::npos) << joined << "\n" << r.err;
  }
  EXPECT_EQ(readBytes(game / "save1.gam"), makeSave(1, 2));
}

TEST_F(CliTest, HelpPrintsUsage) {
  // Both the program and a single command answer --help, on standard output and with status 0,
  // unlike the usage errors, which go to standard error with 2.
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
  // The line number is the id, so each name carries its own id and a name looked up wrongly is
  // visible in the output.
  for (int i = 1; i <= 83; ++i) fields += "Field " + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 203; ++i) techs += "Tech " + std::to_string(i) + "\r\n";
  // Field 5 (area 1, level 0) and tech 66 (its first tech) get names that need escaping.
  fields.replace(fields.find("Field 5\r"), 7, std::string("Q\"\\\x01\xe9\nz", 7));
  // The search includes the \r but the 7 replaced characters do not, so the line end survives and
  // the ids of the later lines stay the same.
  techs.replace(techs.find("Tech 66\r"), 7, " sp  ");
  // One list gets a lower-case name and the other an upper-case one; the command has to find both.
  testing::writeText(tool() / "techfields.txt", fields);
  testing::writeText(tool() / "TECH.TXT", techs);

  const ProcessResult r = cli({"list"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  // The output is cut where level 1 begins, which leaves level 0 of area 1: area, level, kind,
  // then slot for a tech, id and name. The lone \n inside the name does not end the line of the
  // list and is printed as \x0a, and the spaces around "sp" are kept.
  EXPECT_EQ(r.out.substr(0, r.out.find("1 1 field")),
            "1 0 field 5 \"Q\\\"\\\\\\x01\\xe9\\x0az\"\n"
            "1 0 tech 1 66 \" sp  \"\n"
            "1 0 tech 2 13 \"Tech 13\"\n"
            "1 0 tech 3 56 \"Tech 56\"\n");
  // Level 12 closes area 1 with a field that has no techs, so the field line of area 2 must follow
  // directly.
  EXPECT_NE(r.out.find("\n1 12 field 79 \"Field 79\"\n2 0 field 23 \"Field 23\"\n"),
            std::string::npos);
  // A level with a fourth tech slot in use.
  EXPECT_NE(r.out.find("\n6 4 tech 4 93 \"Tech 93\"\n"), std::string::npos);
  // 80 fields and 188 filled tech slots, one line each.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 268);

  fs::create_directory(game / "names");
  fs::copy(tool() / "techfields.txt", game / "names" / "techfields.txt");
  fs::copy(tool() / "TECH.TXT", game / "names" / "tech.txt");
  // The same lists, now both in lower case and reached through --dir from another working folder,
  // must print the very same text.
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
  // The text is cut before the second tech slot, which leaves the opening of the document, the
  // first field and its first tech.
  EXPECT_EQ(r.out.substr(0, r.out.find(", {\"slot\": 2")),
            "{\"format\": 1, \"areas\": [{\"area\": 1, \"levels\": [{\"level\": 0, \"field\": "
            "{\"id\": 5, \"name\": \"Q\\\"\\\\\\u0001\xc3\xa9\xe2\x82\xacz\"}, \"techs\": "
            "[{\"slot\": 1, \"id\": 66, \"name\": \"Tech 66\"}");
  // A level without techs still has its array, empty, before the area is closed and the next one
  // opens.
  EXPECT_NE(r.out.find("{\"level\": 12, \"field\": {\"id\": 79, \"name\": \"Field 79\"}, "
                       "\"techs\": []}]}, {\"area\": 2, \"levels\": [{\"level\": 0, "),
            std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "]}]}\n");
  // One line: 80 fields and 188 filled tech slots.
  auto count = [&](const std::string& part) {
    std::size_t n = 0;
    // Each search starts one character past the last hit, so the loop moves on and ends at npos.
    for (std::size_t at = r.out.find(part); at != std::string::npos;
         at = r.out.find(part, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count("\n"), 1u);
  EXPECT_EQ(count("\"field\": "), 80u);
  EXPECT_EQ(count("\"slot\": "), 188u);
  // The closing quote in the pattern keeps the "areas" key out of the count, leaving the eight
  // areas themselves.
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
  // The reference comes from the same lists named explicitly, so the runs below differ only in how
  // the lists are found.
  const std::string expected = cli({"list", "--dir", names.path().string()}).out;
  // A failed run prints nothing on standard output, and comparing two empty texts would prove
  // nothing.
  ASSERT_NE(expected, "");
  fs::create_directories(programs / "bin");
  // The folder above must exist first, because the copy below creates only the last level,
  // quorvane.
  fs::create_directories(programs / "share");
  fs::copy_file(QUORVANE_CLI, programs / "bin" / "quorvane-cli");
  fs::copy(names.path(), programs / "share" / "quorvane");
  // The working folder is the tool folder, which holds no name lists in this test, so the program
  // has to look near itself: from bin to ../share/quorvane.
  const ProcessResult installed =
      runProcess({(programs / "bin" / "quorvane-cli").string(), "list"}, tool());
  EXPECT_EQ(installed.exitStatus, 0) << installed.err;
  EXPECT_EQ(installed.out, expected);
  // These are added only after the installed case has run, and they lie beside the copy that the
  // fixture made in this folder.
  for (const char* name : {"tech.txt", "techfields.txt"}) {
    fs::copy_file(names / name, programs / name);
  }
  // Used here for the program it starts, the fixture's copy, and not for another user; the process
  // still runs as whoever runs the tests.
  const ProcessResult beside = cliAsOtherUser({"list"});
  EXPECT_EQ(beside.exitStatus, 0) << beside.err;
  EXPECT_EQ(beside.out, expected);
}

TEST_F(CliTest, ListWithoutNameListsFailsLikeTheWindow) {
  // The copy has no name lists beside it, nor installed ones next to its folder.
  const ProcessResult r = cliAsOtherUser({"list"});
  EXPECT_EQ(r.exitStatus, 1);
  // The message names the first list in the working folder, not one of the places near the program
  // that were tried as well.
  EXPECT_EQ(r.err, "quorvane-cli: ./tech.txt: File not found.\n");
  EXPECT_EQ(r.out, "");
}

// The name lists of a game named with --game-dir lie in its tool folder under any case, as
// DOS-era copies name them, found as the window finds them; anything but a regular file there
// is refused rather than passed over to the lists beside the program.
TEST_F(CliTest, ListWithGameDirTakesTheGamesOwnNameListsInAnyCase) {
  // The lists go into the folder quorvane of the game and not into the fixture's tool folder, and
  // --game-dir names the game folder itself.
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
  // The names begin with "Own", so this line can only come from the lists written above.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "1 0 field 5 \"Own field 5\"");
  EXPECT_NE(r.out.find("\n1 0 tech 1 66 \"Own tech 66\"\n"), std::string::npos);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 268);

  // Only the tech list is replaced, by a FIFO in a third spelling, while the list of fields stays
  // good; the refusal must therefore be about this one file.
  fs::remove(own / "TECH.TXT");
  ASSERT_EQ(::mkfifo((own / "Tech.Txt").c_str(), 0666), 0);
  // A FIFO that got opened would make the command wait, so it runs in a child with a time limit.
  EXPECT_EQ(testing::runInChild([&] {
              const ProcessResult refused = runProcess(
                  {QUORVANE_CLI, "list", "--game-dir", game.path().string()}, programs.path());
              // The error gives the name as it is spelled on disk, Tech.Txt, and not the
              // lower-case name that was looked for.
              return refused.exitStatus == 1 &&
                             refused.err == "quorvane-cli: " + (own / "Tech.Txt").string() +
                                                ": File access denied.\n"
                         ? 0
                         : 1;
            }),
            0);
}

TEST_F(CliTest, PresetPatchReadsBackThroughShow) {
  // The maxed-out row holds the top level of each area, so the table also covers the upper end of
  // every range.
  const struct {
    const char* name;
    const char* levels;
    const char* caption;
  } cases[] = {
      {"pre-warp", "0 0 0 0 0 0 0 0", "Pre Warp"},
      {"average", "0 1 1 1 2 0 0 0", "Average"},
      {"advanced", "5 4 3 3 3 2 3 2", "Advanced"},
      {"maxed-out", "12 7 9 11 9 6 8 10", "Maxed Out"},
  };
  for (const auto& c : cases) {
    // A new save for each preset, so no level can be left over from the preset before.
    writeBytes(game / "save5.gam", makeSave(2, 1));
    ASSERT_EQ(cli({"patch", "--slot", "5", "--preset", c.name, "--cash", "1234"}).exitStatus, 0);
    const ProcessResult r = cli({"show", "--slot", "5"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // The patch writes the same values to every player, so one text serves for both.
    const std::string player =
        std::string(" cash 1234 levels ") + c.levels + " preset " + c.caption + "\n";
    EXPECT_EQ(r.out, "players 2\nplayer 1" + player + "player 2" + player);
  }
  // After the loop slot 5 still holds the last row, maxed-out. JSON gives the preset twice: the
  // name that patch takes and the caption that people read.
  const ProcessResult json = cli({"show", "--slot", "5", "--json"});
  EXPECT_EQ(json.out,
            "{\"format\": 1, \"slot\": 5, \"players\": ["
            "{\"player\": 1, \"cash\": 1234, \"levels\": [12, 7, 9, 11, 9, 6, 8, 10], \"preset\": "
            "\"maxed-out\", \"caption\": \"Maxed Out\"}, "
            "{\"player\": 2, \"cash\": 1234, \"levels\": [12, 7, 9, 11, 9, 6, 8, 10], \"preset\": "
            "\"maxed-out\", \"caption\": \"Maxed Out\"}]}\n");
}

TEST_F(CliTest, ShowMarksAnAreaThatReadsAsNoLevel) {
  writeBytes(game / "save1.gam", makeSave(1, 1));
  // No --cash here, so the amount stays as makeSave put it and is worked out from the bytes below
  // instead of being written as a number.
  ASSERT_EQ(cli({"patch", "--slot", "1", "--levels", "5,4,3,3,3,2,3,2"}).exitStatus, 0);
  auto bytes = readBytes(game / "save1.gam");
  // Area 2 stands at level 4 after the patch. With a second field at status 2 there is no single
  // level to report, although seven areas still read well.
  bytes[fieldStatusOffset(1, 49)] = 2;  // area 2, level 6: a second field under research
  writeBytes(game / "save1.gam", bytes);
  // The text output shows ? for that area alone, and the caption falls back to Custom because a
  // preset needs all eight levels.
  EXPECT_EQ(cli({"show", "--slot", "1"}).out,
            "players 1\nplayer 1 cash " +
                std::to_string(bytes[cashOffset(1)] | bytes[cashOffset(1) + 1] << 8) +
                " levels 5 ? 3 3 3 2 3 2 preset Custom\n");
  // JSON uses null for both the level and the preset name, but the caption keeps its text.
  EXPECT_NE(cli({"show", "--slot", "1", "--json"})
                .out.find("\"levels\": [5, null, 3, 3, 3, 2, 3, 2], \"preset\": null, "
                          "\"caption\": \"Custom\""),
            std::string::npos);
}

TEST_F(CliTest, ShowReadsAReadOnlySaveAndWritesNothing) {
  writeBytes(game / "save1.gam", makeSave(2, 2));
  ::chmod((game / "save1.gam").c_str(), 0444);
  // Taken before the run, so the inode and time can be compared with those after it.
  struct stat before {};
  ::stat((game / "save1.gam").c_str(), &before);
  const int outcome = testing::runUnprivileged([&] {
    const ProcessResult r = cliAsOtherUser({"show", "--slot", "1"});
    // Searching backwards from position 0 can match only at the start of the text, so this asks
    // whether the output begins with the player count.
    return r.exitStatus == 0 && r.out.rfind("players 2\n", 0) == 0 ? 0 : 1;
  });
  EXPECT_EQ(outcome, 0);
  struct stat after {};
  ::stat((game / "save1.gam").c_str(), &after);
  EXPECT_EQ(readBytes(game / "save1.gam"), makeSave(2, 2));
  // With an unchanged inode the file was not swapped for an identical copy, which the bytes above
  // could not tell.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // Reading must not leave a lock or temporary file behind either.
  EXPECT_EQ(folderEntries(game.path()), (std::vector<std::string>{"save1.gam", "tool"}));

  // Slot 2 was never written; show reports it with the same text and status as patch does for a
  // missing save.
  const ProcessResult missing = cli({"show", "--slot", "2"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.err, "quorvane-cli: ../save2.gam: File not found.\n");
}

TEST_F(CliTest, PresetOptionsAreCheckedAndVersionIsPrinted) {
  writeBytes(game / "save1.gam", makeSave(1, 2));
  // The rows cover a preset together with levels, a preset name that does not exist, a missing
  // slot and a slot past 10.
  for (const std::vector<std::string>& args : {
           std::vector<std::string>{"patch", "--slot", "1", "--preset", "average", "--levels",
                                    "0,1,1,1,2,0,0,0"},
           std::vector<std::string>{"patch", "--slot", "1", "--preset", "legendary"},
           std::vector<std::string>{"show"},
           std::vector<std::string>{"show", "--slot", "11"},
       }) {
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 2) << args.back();
    EXPECT_NE(r.err.find("Try 'quorvane-cli"), std::string::npos);
  }
  EXPECT_EQ(readBytes(game / "save1.gam"), makeSave(1, 2));
  for (const char* option : {"--version", "-V"}) {
    const ProcessResult version = cli({option});
    EXPECT_EQ(version.exitStatus, 0);
    // Only the beginning is compared, so a new version number does not break the test.
    EXPECT_EQ(version.out.rfind("quorvane-cli ", 0), 0u);
  }
  for (const char* command : {"patch", "show", "list"}) {
    // The list command takes no slot, so its help is recognised by --dir instead.
    EXPECT_NE(
        cli({command, "--help"}).out.find(command == std::string("list") ? "--dir" : "--slot"),
        std::string::npos);
  }
  EXPECT_NE(cli({"patch", "--help"}).out.find("--preset"), std::string::npos);
  EXPECT_NE(cli({"show", "--help"}).out.find("--json"), std::string::npos);
}

// The whole built-in tree as list prints it with the shipped name lists, against a copy of the
// table kept as text: any cell that moves fails with its line.
TEST_F(CliTest, ListOfTheShippedNameListsIsTheWholeTreeLineForLine) {
  for (const char* name : {"tech.txt", "techfields.txt"}) {
    // The lists are put in the working folder, which list reads without any option.
    fs::copy_file(fs::path(QUORVANE_SHIPPED_NAMES) / name, tool() / name);
  }
  const ProcessResult r = cli({"list"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  std::istringstream expected(testing::readText(QUORVANE_SHIPPED_LIST)), actual(r.out);
  std::string want, got;
  int line = 0;
  // The expected text drives the loop, so a missing line fails at once with its number, while a
  // differing line is reported and the comparison goes on.
  while (std::getline(expected, want)) {
    ++line;
    ASSERT_TRUE(std::getline(actual, got)) << "list ends before line " << line << ": " << want;
    EXPECT_EQ(got, want) << "line " << line;
  }
  // Guards the expected text itself: if it were empty or cut short, the loop would end early
  // without a failure.
  EXPECT_EQ(line, 268);
  // The loop stops with the expected text, so lines printed beyond it would otherwise go unseen.
  EXPECT_FALSE(std::getline(actual, got)) << "list goes on past line 268: " << got;
}

// Numbers as people type them: decimal digits, leading zeros and all, and nothing else.
TEST_F(CliTest, NumbersAreDecimalDigitsOnly) {
  auto cashOf = [](const fs::path& save) {
    const auto bytes = readBytes(save);
    // Joins the two bytes with the low one first; the shift binds tighter than the |, so no
    // brackets are needed.
    return bytes[cashOffset(1)] | bytes[cashOffset(1) + 1] << 8;
  };
  const struct {
    std::vector<std::string> args;
    const char* save;  // the save that must get cash `cash`
    // A value of -1 means that the cash is not checked, as for the --no-tech row, which sets none.
    int cash;
  } accepted[] = {
      {{"--slot", "010", "--no-tech"}, "save10.gam", -1},
      {{"--slot", "010", "--preset", "average", "--cash", "7"}, "save10.gam", 7},
      {{"--slot", "09", "--preset", "average", "--cash", "0100"}, "save9.gam", 100},
      {{"--slot", "8", "--preset", "average", "--cash", "05000"}, "save8.gam", 5000},
      {{"--slot", "7", "--levels", "010,0,0,0,0,0,0,007", "--cash", "064000"}, "save7.gam", 64000},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    // All ten slots are filled anew for each row. If 010 were read as octal it would mean 8, and
    // the patch would land in save8.gam, where the loop below would find it.
    for (int slot = 1; slot <= 10; ++slot) {
      writeBytes(game / ("save" + std::to_string(slot) + ".gam"), makeSave(1, 2));
    }
    std::vector<std::string> args{"patch"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    for (int slot = 1; slot <= 10; ++slot) {
      const std::string name = "save" + std::to_string(slot) + ".gam";
      if (name != c.save) {
        // Every save but the named one must still equal its starting bytes.
        EXPECT_EQ(readBytes(game / name), makeSave(1, 2)) << name;
      } else if (c.cash >= 0) {
        EXPECT_EQ(cashOf(game / name), c.cash);
      }
    }
  }
  // The last accepted row left slot 7 with the levels 010 and 007 at its ends, which must read
  // back as 10 and 7.
  const ProcessResult levels = cli({"show", "--slot", "7"});
  EXPECT_NE(levels.out.find("levels 10 0 0 0 0 0 0 7 "), std::string::npos) << levels.out;

  const struct {
    const char* option;
    const char* value;
    const char* named;  // the value as the message names it
  } refused[] = {
      {"--slot", "0x1", "'0x1'"},
      {"--slot", "1e1", "'1e1'"},
      {"--slot", "+5", "'+5'"},
      {"--slot", " 5", "' 5'"},
      {"--slot", "5 ", "'5 '"},
      {"--slot", "", "''"},
      {"--slot", "-1", "'-1'"},
      {"--slot", "11", "'11'"},
      {"--cash", "0x10", "'0x10'"},
      {"--cash", "1e3", "'1e3'"},
      {"--cash", "+5", "'+5'"},
      {"--cash", "64001", "'64001'"},
      {"--cash", "99999999999999999999999", "'99999999999999999999999'"},
      {"--levels", "0,0,0,0,0,0,0,+1", "'+1'"},
      {"--levels", "0,0,0,0,0,0,0,0x1", "'0x1'"},
  };
  writeBytes(game / "save1.gam", makeSave(1, 2));
  // The refused values include signs, spaces, hexadecimal, exponents, an empty word and a number
  // far beyond 64 bits, which must be refused and not wrap round to something in range.
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
    // Starts from a good slot, so the value under test is the only fault in the finished command.
    std::vector<std::string> args{"patch", "--slot", "1"};
    // A slot under test replaces the good one; adding it as a second --slot would be refused for
    // the repetition and hide the check of the number.
    if (std::string(c.option) == "--slot") args[2] = c.value;
    // Cash and slot rows get a preset so the patch has something to do. Rows for --levels do not,
    // because the two options exclude each other and that would be the error reported.
    if (std::string(c.option) != "--levels") args.insert(args.end(), {"--preset", "average"});
    // For --cash 1e3 the command becomes: patch --slot 1 --preset average --cash 1e3.
    if (std::string(c.option) != "--slot") args.insert(args.end(), {c.option, c.value});
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err.rfind(std::string("quorvane-cli: ") + c.option, 0), 0u) << r.err;
    // For a list of levels the message names only the item at fault: 0,0,0,0,0,0,0,+1 is reported
    // as '+1'.
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  }
  EXPECT_EQ(readBytes(game / "save1.gam"), makeSave(1, 2));
}

// Runs the tool with standard output on /dev/full; its exit status.
int exitStatusWritingToAFullDisk(const std::vector<std::string>& args, const fs::path& workDir) {
  // Done in a child because redirecting standard output and changing the folder would otherwise
  // hit the test program itself.
  return testing::runInChild([&] {
    // On Linux every write to /dev/full fails as if the disk had no space left.
    const int full = ::open("/dev/full", O_WRONLY);
    // 200 for a failed preparation and 201 for a failed exec stay apart from the tool's own
    // statuses, so neither can pass for the 1 the test expects.
    if (full < 0 || ::dup2(full, 1) < 0 || ::chdir(workDir.c_str()) != 0) return 200;
    std::vector<char*> argv{const_cast<char*>(QUORVANE_CLI)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    return 201;
  });
}

TEST_F(CliTest, OutputThatCannotBeWrittenFailsWithOne) {
  writeBytes(game / "save1.gam", makeSave(2, 2));
  // The lists, like the save above, have to be there: without them the command would exit with 1
  // for a missing file and the test would pass without any output having been tried.
  for (const char* name : {"tech.txt", "techfields.txt"}) {
    fs::copy_file(fs::path(QUORVANE_SHIPPED_NAMES) / name, tool() / name);
  }
  const std::vector<std::string> commands[] = {
      {"show", "--slot", "1"}, {"show", "--slot", "1", "--json"}, {"list"}};
  // Covers both output forms of show as well as list, since each has to notice the failed write.
  for (const auto& command : commands) {
    SCOPED_TRACE(command.back());
    EXPECT_EQ(exitStatusWritingToAFullDisk(command, tool()), 1);
  }
}

TEST_F(CliTest, MessagesNameWhatIsWrong) {
  // Status 1 goes with a file or folder that failed and has one line; status 2 goes with a usage
  // error and adds the pointer to the help of the command, or of the program when no command was
  // recognised.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"patch", "--slot", "3", "--no-tech", "--game-dir", "/nonexistent/x"},
       1,
       "quorvane-cli: /nonexistent/x/save3.gam: Invalid filename. (the folder /nonexistent does "
       "not exist)\n"},
      {{"show", "--slot", "3", "--game-dir", ""},
       2,
       "quorvane-cli: --game-dir: the folder may not be empty\n"
       "Try 'quorvane-cli show --help' for more information.\n"},
      {{"patch", "--slot", "3", "--no-tech", "--game-dir", ""},
       2,
       "quorvane-cli: --game-dir: the folder may not be empty\n"
       "Try 'quorvane-cli patch --help' for more information.\n"},
      {{"list", "--dir", ""},
       2,
       "quorvane-cli: --dir: the folder may not be empty\n"
       "Try 'quorvane-cli list --help' for more information.\n"},
      {{"frobnicate"},
       2,
       "quorvane-cli: unknown command 'frobnicate'\n"
       "Try 'quorvane-cli --help' for more information.\n"},
      {{"help"},
       2,
       "quorvane-cli: unknown command 'help'\n"
       "Try 'quorvane-cli --help' for more information.\n"},
      {{"-v"},
       2,
       "quorvane-cli: unknown option '-v'\nTry 'quorvane-cli --help' for more information.\n"},
      {{"patch", "--slot", "1", "--frob"},
       2,
       "quorvane-cli: unknown option '--frob'\n"
       "Try 'quorvane-cli patch --help' for more information.\n"},
      {{"list", "--dir", "/nonexistent"},
       1,
       "quorvane-cli: /nonexistent/tech.txt: Invalid filename. (the folder /nonexistent does not "
       "exist)\n"},
  };
  // In the first row both /nonexistent and the x in it are absent, and the message names the
  // outermost missing folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const ProcessResult r = cli(c.args);
    EXPECT_EQ(r.exitStatus, c.status);
    EXPECT_EQ(r.err, c.err);
  }
  // A file where a folder on the way should be is no missing folder.
  testing::writeText(tool() / "a file", "x");
  // The path goes through a regular file, so the message says that it is not a folder instead of
  // calling it missing.
  EXPECT_EQ(cli({"show", "--slot", "1", "--game-dir", "a file/x"}).err,
            "quorvane-cli: a file/x/save1.gam: Invalid filename. (a file is not a folder)\n");
  // The break and the indentation are part of the expected text, so a change to the usage line or
  // its wrapping has to be made here too.
  EXPECT_NE(cli({"patch", "--help"})
                .out.find("Usage: quorvane-cli patch --slot N (--levels L1,...,L8 | --preset "
                          "NAME |\n                          --cash V) [OPTIONS]\n"),
            std::string::npos);
}

// show's preset captions are names patch takes, in any case, with spaces or hyphens.
TEST_F(CliTest, PresetTakesTheCaptionsShowPrints) {
  writeBytes(game / "save1.gam", makeSave(2, 2));
  ASSERT_EQ(cli({"patch", "--slot", "1", "--preset", "maxed-out"}).exitStatus, 0);
  // The bytes written for the hyphenated name are the reference for every other spelling.
  const auto maxedOut = readBytes(game / "save1.gam");
  const std::string shown = cli({"show", "--slot", "1"}).out;
  ASSERT_NE(shown.find("preset Maxed Out\n"), std::string::npos) << shown;
  for (const char* name : {"Maxed Out", "MAXED-OUT", "maxed out"}) {
    // Back to the unpatched save each time; otherwise a patch that did nothing would still match
    // the reference.
    writeBytes(game / "save1.gam", makeSave(2, 2));
    const ProcessResult r = cli({"patch", "--slot", "1", "--preset", name});
    EXPECT_EQ(r.exitStatus, 0) << name << r.err;
    EXPECT_EQ(readBytes(game / "save1.gam"), maxedOut) << name;
  }
  // A caption as show prints it goes into patch and comes back out of show unchanged.
  EXPECT_EQ(cli({"patch", "--slot", "1", "--preset", "Pre Warp"}).exitStatus, 0);
  EXPECT_NE(cli({"show", "--slot", "1"}).out.find("preset Pre Warp\n"), std::string::npos);
}

// Old games write their saves in upper or mixed case; both commands find them and patch them
// in place under their own name.
TEST_F(CliTest, CommandsFindASaveOfAnyCase) {
  for (const char* name : {"SAVE3.GAM", "Save3.Gam"}) {
    SCOPED_TRACE(name);
    // Each spelling gets a game folder of its own, so there is never a second save that could be
    // meant by slot 3.
    TempDir other;
    fs::create_directory(other / "tool");
    writeBytes(other / name, makeSave(1, 2));
    const ProcessResult patched =
        runProcess({QUORVANE_CLI, "patch", "--slot", "3", "--preset", "advanced", "--cash", "9"},
                   other / "tool");
    EXPECT_EQ(patched.exitStatus, 0) << patched.err;
    // The save keeps its own spelling, and no save3.gam has appeared next to it.
    EXPECT_EQ(folderEntries(other.path()), (std::vector<std::string>{name, "tool"}));
    // A cash of 9 fits in the low byte, so one byte is enough to see the patch.
    EXPECT_EQ(readBytes(other / name)[cashOffset(1)], 9);
    const ProcessResult shown = runProcess({QUORVANE_CLI, "show", "--slot", "3"}, other / "tool");
    EXPECT_EQ(shown.exitStatus, 0) << shown.err;
    EXPECT_NE(shown.out.find("cash 9 levels 5 4 3 3 3 2 3 2 preset Advanced"), std::string::npos)
        << shown.out;
  }
}

// Only players 1 to 27 lie inside the image: a count of 28 is refused before anything is
// written, by patch and show alike.
TEST_F(CliTest, PlayerCountPastTheImageIsRefused) {
  // 27 is the last count that is accepted and 28 the first that is refused, so the pair fixes the
  // limit from both sides.
  writeBytes(game / "save1.gam", makeSave(27, 2));
  writeBytes(game / "save2.gam", makeSave(28, 2));
  EXPECT_EQ(cli({"patch", "--slot", "1", "--preset", "average"}).exitStatus, 0);
  EXPECT_EQ(cli({"show", "--slot", "1"}).exitStatus, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"patch", "--slot", "2", "--preset", "average"},
        std::vector<std::string>{"show", "--slot", "2"}}) {
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "quorvane-cli: ../save2.gam: Invalid player count 28.\n");
  }
  // A patch that worked through the players one by one and failed at the last would already have
  // changed earlier ones; the save must be untouched.
  EXPECT_EQ(readBytes(game / "save2.gam"), makeSave(28, 2));
}

TEST_F(CliTest, DemoGameHelperNeverOverwritesWithoutForceAndItsSavesShowLevels) {
  const fs::path demo = game / "demo";
  const ProcessResult help = runProcess({QUORVANE_DEMO_GAME, "--help"}, game.path());
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("usage: quorvane-demo-game [--force] GAME_DIR"), std::string::npos);
  // An option taken for the GAME_DIR argument would have created a folder of that name.
  EXPECT_FALSE(fs::exists(game / "--help"));
  EXPECT_EQ(runProcess({QUORVANE_DEMO_GAME, "--frob"}, game.path()).exitStatus, 2);

  ASSERT_EQ(runProcess({QUORVANE_DEMO_GAME, demo.string()}, game.path()).exitStatus, 0);
  // Slot 4 is overwritten with other content as a marker: it must survive the run without --force
  // and be gone after the run with it.
  writeBytes(demo / "save4.gam", makeSave(1, 2));
  const ProcessResult again = runProcess({QUORVANE_DEMO_GAME, demo.string()}, game.path());
  EXPECT_EQ(again.exitStatus, 1);
  // The helper names the first save in its way, not the one that was changed.
  EXPECT_NE(again.err.find("save1.gam exists"), std::string::npos) << again.err;
  EXPECT_EQ(readBytes(demo / "save4.gam"), makeSave(1, 2));
  ASSERT_EQ(runProcess({QUORVANE_DEMO_GAME, "--force", demo.string()}, game.path()).exitStatus, 0);
  EXPECT_NE(readBytes(demo / "save4.gam"), makeSave(1, 2));

  // Every player of every demo save has a level in each area, and the players differ.
  for (int slot = 1; slot <= 10; ++slot) {
    // Runs from the demo game's own tool folder, so show finds the saves one level up without
    // --game-dir.
    const ProcessResult r =
        runProcess({QUORVANE_CLI, "show", "--slot", std::to_string(slot)}, demo / "quorvane");
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    // A ? would stand for an area without a readable level.
    EXPECT_EQ(r.out.find('?'), std::string::npos) << r.out;
    std::istringstream lines(r.out);
    std::string line;
    // A set keeps equal level texts only once, so its size is the number of different players.
    std::set<std::string> levels;
    std::getline(lines, line);  // the player count
    while (std::getline(lines, line)) {
      // Cuts out the part from " levels " up to " preset ", for example " levels 5 4 3 3 3 2 3 2",
      // so neither the player number nor the cash can make two players look different.
      levels.insert(
          line.substr(line.find(" levels "), line.find(" preset ") - line.find(" levels ")));
    }
    EXPECT_GE(levels.size(), 2u) << r.out;
  }
}

}  // namespace
}  // namespace quorvane
