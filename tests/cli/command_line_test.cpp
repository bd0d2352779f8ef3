// SPDX-License-Identifier: MIT
// quorvane-cli as a whole: its arguments, its messages, its exit status and its output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "cli/cli_fixture.h"
#include "save/save_image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using save::cashOffset;
using testing::folderEntries;
using testing::makeSave;
using testing::ProcessResult;
using testing::readBytes;
using testing::runProcess;
using testing::TempDir;
using testing::writeBytes;

// Three failures met one stage later than the last: no file at all, a file that ends too early,
// and a whole save whose player count is refused. The levels given are valid, so status 1 comes
// from the file and not from the arguments, which would give 2.
TEST_F(CliTest, FailedFileStepPrintsTheFailureTextAndExitsWithOne) {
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
  // A patch that finds no save must not create one, and a save it refuses keeps its bytes.
  EXPECT_FALSE(fs::exists(game / "save1.gam"));
  EXPECT_EQ(readBytes(game / "save4.gam"), makeSave(200, 2));
}

// None of these may make a command wait: each is refused at once, or the child is killed at
// the limit and the test fails.
TEST_F(CliTest, FilesThatAreNotRegularAreRefusedAtOnce) {
  // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so a plain
  // open would hang.
  ASSERT_EQ(::mkfifo((game / "save1.gam").c_str(), 0666), 0);
  fs::create_symlink("/dev/null", game / "save2.gam");
  ASSERT_EQ(::mkfifo((tool() / "tech.txt").c_str(), 0666), 0);
  // Binding a local socket is what puts its file in the folder, so the descriptor only serves to
  // make save3.gam.
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (game / "save3.gam").string();
  // The path has to be strictly shorter than the array: address starts zeroed, so at least one
  // zero is left after the copied characters to end the string.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Each command is paired with the path its message must show. The paths are relative to the tool
  // folder the command runs in: saves lie one level up, the names file beside it.
  const std::pair<std::vector<std::string>, std::string> commands[] = {
      {{"show", "--slot", "1"}, "../save1.gam"},
      {{"show", "--slot", "3"}, "../save3.gam"},
      {{"patch", "--slot", "3", "--no-tech"}, "../save3.gam"},
      {{"patch", "--slot", "1", "--no-tech"}, "../save1.gam"},
      {{"patch", "--slot", "2", "--no-tech"}, "../save2.gam"},
      {{"list"}, "./tech.txt"},
  };
  for (const auto& [command, file] : commands) {
    // A patch or show has its slot number at index 2; list has a single word, so the size is
    // checked before indexing.
    SCOPED_TRACE(command[0] + " " + (command.size() > 2 ? command[2] : ""));
    // The child hands back just a number, so the check of status and message is folded into it: 0
    // when both match, 1 otherwise.
    EXPECT_EQ(testing::runInChild([&] {
                const ProcessResult r = cli(command);
                return r.exitStatus == 1 &&
                               r.err == "quorvane-cli: " + file + ": File access denied.\n"
                           ? 0
                           : 1;
              }),
              0);
  }
  // A refusal must also leave the special files as they were. A new file renamed over one of these
  // names would turn it into a regular file, which these checks would catch.
  EXPECT_TRUE(fs::is_fifo(game / "save1.gam"));
  EXPECT_TRUE(fs::is_symlink(game / "save2.gam"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_socket(game / "save3.gam"));
  ::close(socket);
}

TEST_F(CliTest, BadArgumentsGiveUsageAndExitWithTwo) {
  // With a good save in slot 1, a command that got past its arguments could succeed, so status 2
  // shows that the arguments were refused.
  writeBytes(game / "save1.gam", makeSave(1, 2));
  // Several cases sit just outside a limit: slots 0 and 11 around 1 to 10, seven and nine levels
  // around eight. The limit on a level depends on its place: 8 is refused in second place, while
  // the first place takes 10 in NumbersAreDecimalDigitsOnly.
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
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_EQ(r.exitStatus, 2) << joined;
    // One line that says what is wrong, one that points to the help; not the whole help.
    EXPECT_EQ(r.err.rfind("quorvane-cli: ", 0), 0u) << joined << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << joined << "\n" << r.err;
    // The newline in front proves that the hint starts the second line. The text stops before the
    // command name because the hint names the command when it is known, as in 'quorvane-cli patch
    // --help', and leaves it out otherwise.
    EXPECT_NE(r.err.find("\nTry 'quorvane-cli"), std::string::npos) << joined << "\n" << r.err;
  }
  EXPECT_EQ(readBytes(game / "save1.gam"), makeSave(1, 2));
}

// Asking for help is a success: status 0 with the text on standard output, where a refusal gives 2
// and writes to standard error.
TEST_F(CliTest, HelpPrintsUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"patch", "--help"}}) {
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.out.find("Usage:"), std::string::npos);
  }
  EXPECT_NE(cli({"patch", "--help"}).out.find("--levels"), std::string::npos);
}

// Numbers as people type them reach the save: leading zeros and all (the rule itself is
// option_values_test.cpp's); anything else is refused before a save is touched.
TEST_F(CliTest, NumbersAreDecimalDigitsOnly) {
  // Every slot holds a save so that a misread number shows. Taken as octal, 010 would be 8: the
  // patch would then change save8.gam, and the loop over slots 1 to 9 would find it. Likewise cash
  // 0100 must come out as 100, not 64.
  for (int slot = 1; slot <= 10; ++slot)
    writeBytes(game / save::saveFileName(slot), makeSave(1, 2));
  const ProcessResult r =
      cli({"patch", "--slot", "010", "--levels", "010,0,0,0,0,0,0,007", "--cash", "0100"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const ProcessResult shown = cli({"show", "--slot", "10"});
  EXPECT_NE(shown.out.find("cash 100 levels 10 0 0 0 0 0 0 7 "), std::string::npos) << shown.out;
  for (int slot = 1; slot <= 9; ++slot) {
    EXPECT_EQ(readBytes(game / save::saveFileName(slot)), makeSave(1, 2)) << slot;
  }

  const ProcessResult refused =
      cli({"patch", "--slot", "1", "--preset", "average", "--cash", "0x10"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.err.rfind("quorvane-cli: --cash: '0x10' is not a decimal number", 0), 0u)
      << refused.err;
  EXPECT_EQ(readBytes(game / "save1.gam"), makeSave(1, 2));
}

// Runs the tool with standard output on /dev/full; its exit status.
int exitStatusWritingToAFullDisk(const std::vector<std::string>& args, const fs::path& workDir) {
  // Redirecting output, changing folder and execv alter the whole process, so they happen in a
  // child. The codes 200 and 201 mark a failed setup and a failed execv, apart from the tool's own
  // 0, 1 and 2.
  return testing::runInChild([&] {
    // Writes to /dev/full fail as on a disk with no space left, while opening it works.
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0 || ::dup2(full, 1) < 0 || ::chdir(workDir.c_str()) != 0) return 200;
    std::vector<char*> argv{const_cast<char*>(QUORVANE_CLI)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // Reached only if execv fails, since on success it does not return.
    return 201;
  });
}

TEST_F(CliTest, OutputThatCannotBeWrittenFailsWithOne) {
  writeBytes(game / "save1.gam", makeSave(2, 2));
  // Without its names file list would exit with 1 for that reason alone, and the test would pass
  // without testing the output. The save in slot 1 does the same for show.
  for (const char* name : {"tech.txt", "techfields.txt"}) {
    fs::copy_file(fs::path(QUORVANE_SHIPPED_NAMES) / name, tool() / name);
  }
  const std::vector<std::string> commands[] = {
      {"show", "--slot", "1"}, {"show", "--slot", "1", "--json"}, {"list"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.back());
    EXPECT_EQ(exitStatusWritingToAFullDisk(command, tool()), 1);
  }
}

// Whole messages are compared, so wording and line ends count. Where several folders of a path are
// missing, the topmost is named: /nonexistent for /nonexistent/x.
TEST_F(CliTest, MessagesNameWhatIsWrong) {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const ProcessResult r = cli(c.args);
    EXPECT_EQ(r.exitStatus, c.status);
    EXPECT_EQ(r.err, c.err);
  }
  // A file where a folder on the way should be is no missing folder.
  testing::writeText(tool() / "a file", "x");
  // The relative folder is resolved from the tool folder, where the file was just written.
  EXPECT_EQ(cli({"show", "--slot", "1", "--game-dir", "a file/x"}).err,
            "quorvane-cli: a file/x/save1.gam: Invalid filename. (a file is not a folder)\n");
  EXPECT_NE(cli({"patch", "--help"})
                .out.find("Usage: quorvane-cli patch --slot N (--levels L1,...,L8 | --preset "
                          "NAME |\n                          --cash V) [OPTIONS]\n"),
            std::string::npos);
}

// Old games write their saves in upper or mixed case; both commands find them and patch them
// in place under their own name.
TEST_F(CliTest, CommandsFindASaveOfAnyCase) {
  for (const char* name : {"SAVE3.GAM", "Save3.Gam"}) {
    SCOPED_TRACE(name);
    // A fresh folder for each spelling leaves one candidate for slot 3. The tool folder inside it
    // is needed because the commands look for saves in the parent of the folder they run in.
    TempDir other;
    fs::create_directory(other / "tool");
    writeBytes(other / name, makeSave(1, 2));
    const ProcessResult patched =
        runProcess({QUORVANE_CLI, "patch", "--slot", "3", "--preset", "advanced", "--cash", "9"},
                   other / "tool");
    EXPECT_EQ(patched.exitStatus, 0) << patched.err;
    // The exact listing rules out a second save3.gam in lower case as well as any file left over
    // from the write.
    EXPECT_EQ(folderEntries(other.path()), (std::vector<std::string>{name, "tool"}));
    // Cash of 9 fits in one byte, so comparing the byte at the offset is enough.
    EXPECT_EQ(readBytes(other / name)[cashOffset(1)], 9);
    const ProcessResult shown = runProcess({QUORVANE_CLI, "show", "--slot", "3"}, other / "tool");
    EXPECT_EQ(shown.exitStatus, 0) << shown.err;
    EXPECT_NE(shown.out.find("cash 9 levels 5 4 3 3 3 2 3 2 preset Advanced"), std::string::npos)
        << shown.out;
  }
}

}  // namespace
}  // namespace quorvane
