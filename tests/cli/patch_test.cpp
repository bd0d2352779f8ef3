// SPDX-License-Identifier: MIT
// patch as a player's tool, through the real quorvane-cli: what to change said plainly (cash
// alone, levels alone, both), chosen players, a dry run that writes nothing, and the
// conventions of its command line.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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
using testing::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// Whether byte `at` belongs to player `player`'s cash or research state.
bool isPlayerByte(std::size_t at, int player) {
  // The cash range is half-open over its two bytes, while the research range is closed, so the
  // byte of the highest tech id counts. The second test takes everything from field 0 to that tech
  // as the player's own, which relies on the save keeping a player's field and tech states in one
  // run, fields first.
  return (at >= cashOffset(player) && at < cashOffset(player) + 2) ||
         (at >= fieldStatusOffset(player, 0) && at <= techStatusOffset(player, save::kMaxTechId));
}

// Each word is followed by a space, the last one included; the text serves only as a trace label
// and is never passed to a shell.
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& a : args) text += a + " ";
  return text;
}

// Adds to the CLI fixture a reference patch made away from the test's own save, so a test can
// compare its result with what the same options do to a fresh copy. Tests that need no such
// reference use CliTest directly.
class PatchTest : public CliTest {
 protected:
  // The save after a patch of every player with `args`, made in a folder of its own.
  Bytes patchedFrom(const Bytes& before, std::vector<std::string> args) {
    // The layout matters: with no game folder named, the program looks for saves in "..", so it
    // has to run from a subfolder of the one that holds save1.gam.
    testing::TempDir other;
    fs::create_directory(other / "tool");
    writeBytes(other / "save1.gam", before);
    // The fixed words go in front of the caller's, so {"--cash", "5"} becomes the program, patch,
    // --slot 1 --cash 5. The vector is taken by value, which leaves the caller's list free for
    // reuse.
    args.insert(args.begin(), {QUORVANE_CLI, "patch", "--slot", "1"});
    const ProcessResult r = testing::runProcess(args, other / "tool");
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // returns bytes. After a failed patch the caller still gets whatever the file holds.
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return readBytes(other / "save1.gam");
  }
};

// --cash alone sets every player's cash and leaves every tech byte, every other byte too, as
// it was; --levels alone leaves the cash.
TEST_F(PatchTest, CashAloneChangesOnlyCashAndLevelsAloneOnlyLevels) {
  const Bytes before = makeSave(3, 2);
  writeBytes(game / "save1.gam", before);
  const ProcessResult r = cli({"patch", "--slot", "1", "--cash", "777"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const Bytes after = readBytes(game / "save1.gam");
  // Walks the whole save and exempts just the two cash bytes of each of the three players, so a
  // stray write anywhere else stops the test at its first offset.
  for (std::size_t at = 0; at < before.size(); ++at) {
    bool cash = false;
    for (int p = 1; p <= 3; ++p) cash = cash || at == cashOffset(p) || at == cashOffset(p) + 1;
    if (!cash) {
      ASSERT_EQ(after[at], before[at]) << "byte " << at;
    }
  }
  for (int p = 1; p <= 3; ++p) {
    // Cash is stored low byte first: 777 is 0x0309, so the bytes are 0x09 and 0x03, and 9 | 3 << 8
    // gives 777. The shift binds tighter than the OR.
    EXPECT_EQ(after[cashOffset(p)] | after[cashOffset(p) + 1] << 8, 777) << "player " << p;
  }

  // Starts again from the unpatched bytes and not from the save that now holds 777, so the cash
  // must match the original values.
  const Bytes levelsOnly = patchedFrom(before, {"--preset", "advanced"});
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(levelsOnly[cashOffset(p)], before[cashOffset(p)]);
    EXPECT_EQ(levelsOnly[cashOffset(p) + 1], before[cashOffset(p) + 1]);
    EXPECT_EQ(levelsOnly[fieldStatusOffset(p, 20)], 1);  // area 1, level 6, above Advanced's 5
  }
}

// What contradicts itself or changes nothing is a usage error naming the conflict, and the
// save stays as it was.
TEST_F(PatchTest, ConflictsAndNothingToChangeAreUsageErrors) {
  writeBytes(game / "save1.gam", makeSave(2, 2));
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--slot", "1"}, "nothing to change: give --levels, --preset or --cash"},
      {{"--slot", "1", "--player", "1"}, "nothing to change"},
      {{"--slot", "1", "--dry-run"}, "nothing to change"},
      {{"--slot", "1", "--no-tech", "--cash", "5"}, "--no-tech excludes --cash"},
      {{"--slot", "1", "--no-tech", "--levels", "0,0,0,0,0,0,0,0"}, "--no-tech excludes --levels"},
      {{"--slot", "1", "--no-tech", "--preset", "average"}, "--no-tech excludes --preset"},
      {{"--slot", "1", "--no-tech", "--player", "2"}, "--no-tech excludes --player"},
      {{"--slot", "1", "--cash", "5", "--dry-run", "--backup"}, "--dry-run excludes --backup"},
      {{"--slot", "1", "--cash", "5", "--json"}, "--json goes with --dry-run"},
      {{"--slot", "1", "--cash", "5", "--", "--dry-run"}, "unexpected argument '--dry-run'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"patch"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(joined(args));
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 2);
    // rfind with position 0 can match only at the very start, so this is a prefix test. That is
    // why the table may give just the beginning of a message, such as "nothing to change".
    EXPECT_EQ(r.err.rfind(std::string("quorvane-cli: ") + c.message, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Try 'quorvane-cli patch --help'"), std::string::npos) << r.err;
  }
  // One comparison after the loop covers all the cases, since none of them may have written. It
  // relies on makeSave giving the same bytes for the same arguments.
  EXPECT_EQ(readBytes(game / "save1.gam"), makeSave(2, 2));
  // "--" at the end ends nothing but the options.
  EXPECT_EQ(cli({"patch", "--slot", "1", "--cash", "5", "--"}).exitStatus, 0);
}

// Only the listed players' cash and research state change; every other byte, the other
// players' included, goes back as read. show --player prints only them.
TEST_F(PatchTest, OnlyTheListedPlayersChange) {
  const Bytes before = makeSave(6, 2);
  const std::vector<std::string> change{"--preset", "maxed-out", "--cash", "5"};
  // The reference for chosen players: a player's bytes must come out the same whether that player
  // is patched alone or along with everyone.
  const Bytes everyone = patchedFrom(before, change);
  const struct {
    const char* list;
    // A set, because order and repeats in the list must not matter: "3,1,3" selects players 1 and
    // 3 once each. Walking it in ascending order also gives the order in which show is expected to
    // print them.
    std::set<int> players;
  } cases[] = {
      {"1", {1}},        {"1,3", {1, 3}}, {"2-5", {2, 3, 4, 5}}, {"1,4-6", {1, 4, 5, 6}},
      {"3,1,3", {1, 3}}, {"6-6", {6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // Each case needs the unpatched save back, or the players changed by the case before would
    // look like wrongly changed ones.
    writeBytes(game / "save1.gam", before);
    std::vector<std::string> args{"patch", "--slot", "1", "--player", c.list};
    args.insert(args.end(), change.begin(), change.end());
    const ProcessResult r = cli(args);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const Bytes after = readBytes(game / "save1.gam");
    for (std::size_t at = 0; at < before.size(); ++at) {
      // For the list "1,3", the cash bytes of player 3 must equal those in `everyone`, while those
      // of player 2 must equal `before`. Bytes that belong to no player, such as the rest of the
      // file, also fall under `before`.
      bool chosen = false;
      for (const int p : c.players) chosen = chosen || isPlayerByte(at, p);
      ASSERT_EQ(after[at], chosen ? everyone[at] : before[at]) << "byte " << at;
    }

    const ProcessResult shown = cli({"show", "--slot", "1", "--player", c.list});
    ASSERT_EQ(shown.exitStatus, 0) << shown.err;
    // The first line gives the number of players in the save, not the number listed, so it stays 6
    // even for the list "1".
    std::string expected = "players 6\n";
    for (const int p : c.players) {
      // These are the highest levels of the eight areas. Counting level 0 as well, they make 13 +
      // 8 + 10 + 12 + 10 + 7 + 9 + 11 = 80 levels, one for each field that list prints.
      expected +=
          "player " + std::to_string(p) + " cash 5 levels 12 7 9 11 9 6 8 10 preset Maxed Out\n";
    }
    EXPECT_EQ(shown.out, expected);
  }
}

// A list that is no list is a usage error; a player the save does not have fails with the
// save's count before anything is written, for patch and show alike.
TEST_F(PatchTest, PlayerListsAreCheckedAndPlayersPastTheCountRefused) {
  const Bytes before = makeSave(3, 2);
  writeBytes(game / "save1.gam", before);
  for (const char* list :
       {"", "0", "28", "1,", ",1", "1,,2", "3-1", "a", "1-2-3", "-1", "1 2", "0x1", "2-"}) {
    // The quotes keep the empty list and the one with a space in it recognizable in a failure
    // message.
    SCOPED_TRACE(std::string("'") + list + "'");
    for (const char* command : {"patch", "show"}) {
      std::vector<std::string> args{command, "--slot", "1", "--player", list};
      // Without something to change, patch would have a usage error of its own to report; the cash
      // value leaves the player list as the only thing wrong.
      if (std::string(command) == "patch") args.insert(args.end(), {"--cash", "5"});
      const ProcessResult r = cli(args);
      EXPECT_EQ(r.exitStatus, 2) << command;
      EXPECT_EQ(r.err.rfind("quorvane-cli: --player: ", 0), 0u) << r.err;
    }
  }
  // Player 4 is within the 1..27 that the option accepts but past this save's three, so the
  // refusal comes only once the save is read and exits with 1, not 2. "2,4" and "1-4" also name
  // players that do exist: nothing may be written or printed for those either.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"patch", "--slot", "1", "--player", "2,4", "--cash", "5"},
        std::vector<std::string>{"patch", "--slot", "1", "--player", "4", "--cash", "5",
                                 "--dry-run"},
        std::vector<std::string>{"show", "--slot", "1", "--player", "1-4"}}) {
    SCOPED_TRACE(joined(args));
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err,
              "quorvane-cli: ../save1.gam: Player 4 is not in the save, which has 3 "
              "players.\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(readBytes(game / "save1.gam"), before);
  EXPECT_EQ(folderEntries(game.path()), (std::vector<std::string>{"save1.gam", "tool"}));
}

// A dry run prints what show prints after the real patch, as text and as JSON, and writes
// nothing anywhere: the save's bytes, inode and times stay, and nothing is made beside it.
TEST_F(PatchTest, DryRunPrintsWhatShowWouldAfterThePatchAndWritesNothing) {
  const Bytes before = makeSave(4, 2);
  const std::vector<std::string> changes[] = {
      {"--preset", "advanced", "--cash", "900"},
      {"--cash", "12"},
      {"--levels", "1,2,3,4,5,6,7,8", "--player", "2,4"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(joined(change));
    for (const bool json : {false, true}) {
      // Written anew for the text and the JSON round alike, because each round ends with a real
      // patch that changes the save.
      writeBytes(game / "save1.gam", before);
      // Back-dated, so that a write of any kind would show in the times.
      ASSERT_EQ(std::system(("touch -d 2020-01-01 " + (game / "save1.gam").string()).c_str()), 0);
      // Taken after the touch, which sets the modification time back but moves the change time to
      // the present. Sampling earlier would make the change time differ even if the dry run did
      // nothing.
      struct stat was {};
      ::stat((game / "save1.gam").c_str(), &was);

      std::vector<std::string> args{"patch", "--slot", "1", "--dry-run"};
      args.insert(args.end(), change.begin(), change.end());
      if (json) args.push_back("--json");
      const ProcessResult dry = cli(args);
      ASSERT_EQ(dry.exitStatus, 0) << dry.err;
      EXPECT_EQ(dry.err, "");

      struct stat is {};
      ::stat((game / "save1.gam").c_str(), &is);
      EXPECT_EQ(readBytes(game / "save1.gam"), before);
      // Equal bytes alone would not rule out a write: a save replaced by an identical new file
      // would show a different inode, and one rewritten in place would show new times. The
      // nanoseconds catch a rewrite within the same second.
      EXPECT_EQ(is.st_ino, was.st_ino);
      EXPECT_EQ(is.st_mtim.tv_sec, was.st_mtim.tv_sec);
      EXPECT_EQ(is.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
      EXPECT_EQ(is.st_ctim.tv_sec, was.st_ctim.tv_sec);
      EXPECT_EQ(is.st_ctim.tv_nsec, was.st_ctim.tv_nsec);
      EXPECT_EQ(folderEntries(game.path()), (std::vector<std::string>{"save1.gam", "tool"}));

      // The real patch has to come after the checks above, since it changes the very save they
      // look at.
      std::vector<std::string> real{"patch", "--slot", "1"};
      real.insert(real.end(), change.begin(), change.end());
      ASSERT_EQ(cli(real).exitStatus, 0);
      std::vector<std::string> show{"show", "--slot", "1"};
      if (json) show.push_back("--json");
      // show gets no --player here, so for the change limited to players 2 and 4 the dry run must
      // still print all four players.
      EXPECT_EQ(dry.out, cli(show).out);
    }
  }
}

// A dry run meets every failure the patch would meet, with the same message: a missing save,
// one that nobody may write, one another program holds.
TEST_F(PatchTest, DryRunFailsWhereThePatchWould) {
  // No save1.gam is made, which is what gives slot 1 its "File not found".
  writeBytes(game / "save2.gam", makeSave(1, 2));
  ::chmod((game / "save2.gam").c_str(), 0444);
  writeBytes(game / "save3.gam", makeSave(1, 2));
  // The lock belongs to this open descriptor and lasts until it is closed, so it must stay open
  // through the whole loop. LOCK_NB makes the test fail at once if the lock can't be had, instead
  // of hanging.
  const int held = ::open((game / "save3.gam").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const struct {
    const char* slot;
    const char* err;
  } cases[] = {
      {"1", "quorvane-cli: ../save1.gam: File not found.\n"},
      {"2", "quorvane-cli: ../save2.gam: File access denied.\n"},
      {"3",
       "quorvane-cli: ../save3.gam: I/O error 32. (another program holds the file or replaced "
       "it)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    // The same expected message serves both runs, so a dry run that skipped the write check or the
    // lock would fail here.
    for (const bool dryRun : {false, true}) {
      std::vector<std::string> args{"patch", "--slot", c.slot, "--cash", "1"};
      if (dryRun) args.push_back("--dry-run");
      const ProcessResult r = cli(args);
      EXPECT_EQ(r.exitStatus, 1) << dryRun;
      EXPECT_EQ(r.err, c.err) << dryRun;
      EXPECT_EQ(r.out, "");
    }
  }
  ::close(held);
  EXPECT_EQ(readBytes(game / "save2.gam"), makeSave(1, 2));
  EXPECT_EQ(readBytes(game / "save3.gam"), makeSave(1, 2));
}

// The folder of the saves comes from --game-dir, else from QUORVANE_GAME_DIR, else "..".
TEST_F(PatchTest, GameDirComesFromTheOptionThenTheEnvironment) {
  fs::create_directory(game / "env");
  fs::create_directory(game / "option");
  // The three saves differ in their number of players, so the first line of show's output tells
  // which folder was read: 1 for "..", 2 for the environment's, 3 for the option's.
  writeBytes(game / "save1.gam", makeSave(1, 2));
  writeBytes(game / "env" / "save1.gam", makeSave(2, 2));
  writeBytes(game / "option" / "save1.gam", makeSave(3, 2));
  const struct {
    const char* environment;  // nullptr: not set
    std::vector<std::string> extra;
    const char* shown;
  } cases[] = {
      {nullptr, {}, "players 1\n"},
      {"", {}, "players 1\n"},
      {"../env", {}, "players 2\n"},
      {"../env", {"--game-dir", "../option"}, "players 3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment ? c.environment : "(not set)");
    // The variable is set in the test process itself and reaches the program by inheritance. The
    // checks in this loop are EXPECTs, so a failure still gets to the final unsetenv and the value
    // doesn't leak into later tests. An empty value must act like an unset one.
    if (c.environment) {
      ::setenv("QUORVANE_GAME_DIR", c.environment, 1);
    } else {
      ::unsetenv("QUORVANE_GAME_DIR");
    }
    std::vector<std::string> args{"show", "--slot", "1"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Keeps the first line with its newline. If there is no newline, npos + 1 wraps to 0 and the
    // empty result fails the comparison.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.shown);
  }
  ::unsetenv("QUORVANE_GAME_DIR");
}

// Every help fits in 80 columns, and each usage line shows what the command requires.
TEST_F(PatchTest, HelpFitsEightyColumnsAndUsageShowsWhatIsRequired) {
  const struct {
    std::vector<std::string> args;
    const char* usage;
  } helps[] = {
      {{"--help"}, "Usage: quorvane-cli [OPTIONS] COMMAND [COMMAND OPTIONS]\n"},
      {{"patch", "--help"}, "Usage: quorvane-cli patch --slot N (--levels L1,...,L8 |"},
      {{"show", "--help"}, "Usage: quorvane-cli show --slot N [OPTIONS]\n"},
      {{"restore", "--help"}, "Usage: quorvane-cli restore --slot N [OPTIONS]\n"},
      {{"list", "--help"}, "Usage: quorvane-cli list [OPTIONS]\n"},
  };
  for (const auto& help : helps) {
    SCOPED_TRACE(joined(help.args));
    const ProcessResult r = cli(help.args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.out.find(help.usage), std::string::npos) << r.out;
    std::istringstream lines(r.out);
    // getline drops the newline, so the limit applies to the visible text alone. The size is in
    // bytes, which equals columns for plain ASCII help.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST_F(CliTest, PatchRewritesEveryPlayerSilently) {
  writeBytes(game / "save3.gam", makeSave(2, 2));
  const ProcessResult r =
      cli({"patch", "--slot", "3", "--levels", "5,4,3,3,3,2,3,2", "--cash", "64000"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const auto bytes = readBytes(game / "save3.gam");
  for (int p : {1, 2}) {
    // 64000 is 0xFA00, that is 250 * 256, stored low byte first: 0x00, then 0xFA. The high byte is
    // above 0x7F, so this also covers cash that would be negative as a signed 16-bit number.
    EXPECT_EQ(bytes[cashOffset(p)], 0x00);
    EXPECT_EQ(bytes[cashOffset(p) + 1], 0xFA);
    // Area 1 is set to level 5, the first number of the list. The field one level above holds 1
    // and the field of level 5 itself holds 2. The techs go differently: the one from level 0
    // holds 3, while the one from level 5 still holds 1.
    EXPECT_EQ(bytes[fieldStatusOffset(p, 20)], 1);  // area 1, level 6
    EXPECT_EQ(bytes[fieldStatusOffset(p, 64)], 2);  // area 1, level 5
    EXPECT_EQ(bytes[techStatusOffset(p, 66)], 3);   // area 1, level 0
    EXPECT_EQ(bytes[techStatusOffset(p, 4)], 1);    // area 1, level 5
  }
  // A successful patch without --backup leaves nothing beside the save, neither a backup nor a
  // temporary file.
  EXPECT_EQ(folderEntries(game.path()), (std::vector<std::string>{"save3.gam", "tool"}));
}

TEST_F(CliTest, NoTechWritesTheSaveBackUnchangedAndGameDirPointsElsewhere) {
  fs::create_directory(game / "other");
  const auto before = makeSave(2, 2);
  writeBytes(game / "other" / "save10.gam", before);
  // Each value either as the next word or after an equals sign.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"patch", "--slot", "10", "--no-tech", "--game-dir", "../other"},
        std::vector<std::string>{"patch", "--slot=10", "--no-tech", "--game-dir=../other"}}) {
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readBytes(game / "other" / "save10.gam"), before);
  }
  // Had the option been ignored, the default folder would be this one; no save may turn up there.
  EXPECT_FALSE(fs::exists(game / "save10.gam"));
}

TEST_F(CliTest, ReadOnlySaveIsRefusedAndLeftAlone) {
  const auto before = makeSave(1, 2);
  writeBytes(game / "save1.gam", before);
  ::chmod((game / "save1.gam").c_str(), 0444);
  // The outcome comes back as a number, 0 when both the exit status and the message are as
  // expected, and is checked outside.
  const int outcome = testing::runUnprivileged([&] {
    const ProcessResult r = cliAsOtherUser({"patch", "--slot", "1", "--levels", "0,0,0,0,0,0,0,0"});
    return r.exitStatus == 1 && r.err == "quorvane-cli: ../save1.gam: File access denied.\n" ? 0
                                                                                             : 1;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(readBytes(game / "save1.gam"), before);
  // No write permission for anyone stops whoever runs the tests too, root included.
  struct stat st {};
  ::stat((game / "save1.gam").c_str(), &st);
  // Root may open a file for writing whatever its mode bits say, so when the tests run as root
  // this refusal has to come from the program looking at the mode itself.
  const ProcessResult r = cli({"patch", "--slot", "1", "--levels", "0,0,0,0,0,0,0,0"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "quorvane-cli: ../save1.gam: File access denied.\n");
  struct stat after {};
  ::stat((game / "save1.gam").c_str(), &after);
  // Write permission on the folder is enough to rename a new file over a read-only one; an
  // unchanged inode shows that this didn't happen.
  EXPECT_EQ(after.st_ino, st.st_ino);
  EXPECT_EQ(readBytes(game / "save1.gam"), before);
}

TEST_F(CliTest, PresetOptionsAreCheckedAndVersionIsPrinted) {
  writeBytes(game / "save1.gam", makeSave(1, 2));
  // In turn: two options that both set the levels, a preset name that doesn't exist, a missing
  // slot, and slot 11, one past the 10 that another test uses.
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
    // Only the start is compared, so the test need not change with the version number.
    EXPECT_EQ(version.out.rfind("quorvane-cli ", 0), 0u);
  }
  for (const char* command : {"patch", "show", "list"}) {
    // One side is a std::string so that the text is compared; two plain char pointers would
    // compare addresses. list is looked up by --dir, the other two by --slot.
    EXPECT_NE(
        cli({command, "--help"}).out.find(command == std::string("list") ? "--dir" : "--slot"),
        std::string::npos);
  }
  EXPECT_NE(cli({"patch", "--help"}).out.find("--preset"), std::string::npos);
  EXPECT_NE(cli({"show", "--help"}).out.find("--json"), std::string::npos);
}

// show's preset captions are names patch takes, in any case, with spaces or hyphens.
TEST_F(CliTest, PresetTakesTheCaptionsShowPrints) {
  writeBytes(game / "save1.gam", makeSave(2, 2));
  ASSERT_EQ(cli({"patch", "--slot", "1", "--preset", "maxed-out"}).exitStatus, 0);
  const auto maxedOut = readBytes(game / "save1.gam");
  const std::string shown = cli({"show", "--slot", "1"}).out;
  ASSERT_NE(shown.find("preset Maxed Out\n"), std::string::npos) << shown;
  for (const char* name : {"Maxed Out", "MAXED-OUT", "maxed out"}) {
    // Back to the unpatched save each time; otherwise a preset that was accepted but did nothing
    // would still match the maxed-out bytes left by the round before.
    writeBytes(game / "save1.gam", makeSave(2, 2));
    const ProcessResult r = cli({"patch", "--slot", "1", "--preset", name});
    EXPECT_EQ(r.exitStatus, 0) << name << r.err;
    EXPECT_EQ(readBytes(game / "save1.gam"), maxedOut) << name;
  }
  // The save is still maxed out from the last round, so this also checks that a preset replaces
  // the levels already there.
  EXPECT_EQ(cli({"patch", "--slot", "1", "--preset", "Pre Warp"}).exitStatus, 0);
  EXPECT_NE(cli({"show", "--slot", "1"}).out.find("preset Pre Warp\n"), std::string::npos);
}

}  // namespace
}  // namespace quorvane
