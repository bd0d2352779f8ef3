// SPDX-License-Identifier: MIT
// The game's folder: what makes one, and --choose-game's folder picker on the real Qt dialog,
// driven with real keys: where it opens, what it lists, the refusal of a folder with no save,
// the folder remembered for next time, Cancel.

#include "app/game_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "app/script.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane::app {
namespace {

using testing::Script;

TEST(GameFolderTest, AFolderHoldsASaveWhenOneOfTheTenSlotsIsAFileInAnyCase) {
  const struct {
    const char* name;
    bool directory;
    bool holds;
  } cases[] = {
      {"save1.gam", false, true},      {"SAVE10.GAM", false, true}, {"Save3.Gam", false, true},
      {"save11.gam", false, false},    {"save0.gam", false, false}, {"save2.gam", true, false},
      {"save1.gam.bak", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir folder;
    if (c.directory) {
      fs::create_directory(folder / c.name);
    } else {
      testing::writeText(folder / c.name, "x");
    }
    EXPECT_EQ(holdsASave(folder.path()), c.holds);
  }
  testing::TempDir empty;
  EXPECT_FALSE(holdsASave(empty.path()));
}

TEST(GameFolderTest, AGivenFolderThatIsNoGamesIsToldInOneSentenceThatNamesIt) {
  testing::TempDir root;
  fs::create_directory(root / "empty");
  fs::create_directory(root / "game");
  testing::writeText(root / "game" / "save10.gam", "x");
  testing::writeText(root / "file", "x");
  const struct {
    fs::path folder;
    const char* says;  // nullptr: no problem
  } cases[] = {
      {root / "game", nullptr},
      {root / "missing", "does not exist"},
      {root / "empty", "holds no saved game (save1.gam to save10.gam)"},
      {root / "file", "is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.string());
    const std::string problem = gameFolderProblem(c.folder);
    if (c.says == nullptr) {
      EXPECT_EQ(problem, "");
      continue;
    }
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.folder.string()), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  }
}

class GameFolderPickerTest : public ::testing::Test {
 protected:
  GameFolderPickerTest() : home(qEnvironmentVariable("HOME")) {
    fs::create_directory(root / "empty");
    fs::create_directory(root / "game");
    fs::create_directory(root / "home");
    testing::writeText(root / "game" / "SAVE3.GAM", "x");
    qputenv("HOME", QByteArray::fromStdString((root / "home").string()));
  }
  ~GameFolderPickerTest() override { qputenv("HOME", home.toUtf8()); }
  // The names the picker lists in the folder it shows, once it has read them.
  static std::vector<std::string> listed(QFileDialog* dialog) {
    std::vector<std::string> names;
    auto* view = dialog->findChild<QAbstractItemView*>("listView");
    if (view == nullptr || view->model() == nullptr) return names;
    const QModelIndex folder = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(folder); ++row) {
      names.push_back(view->model()->index(row, 0, folder).data().toString().toStdString());
    }
    return names;
  }
  static QFileDialog* picker() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
  }
  // Waits for the picker, notes where it opened, and types `folder` into it with Enter (or
  // presses Escape for none).
  void answer(Script& script, std::optional<fs::path> folder) {
    script.then([this] {
      QFileDialog* dialog = picker();
      if (dialog == nullptr) return false;
      titles.push_back(dialog->windowTitle().toStdString());
      openedAt.push_back(fs::path(dialog->directory().absolutePath().toStdString()));
      return true;
    });
    // The dialog reads its folder in the background and, once it has, selects what the name
    // field holds, which may rewrite the field: typed again until the field holds the folder.
    script.then([folder] {
      QFileDialog* dialog = picker();
      auto* field = dialog != nullptr ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
      if (field == nullptr) return false;
      const QString wanted = folder ? QString::fromStdString(folder->string()) : QString();
      if (folder && field->text() != wanted) {
        field->clear();
        QTest::keyClicks(field, wanted);
        return false;
      }
      Script::later([dialog, field, folder] {
        if (folder) {
          QTest::keyClick(field, Qt::Key_Return);
        } else {
          QTest::keyClick(dialog, Qt::Key_Escape);
        }
      });
      return true;
    });
  }
  // Waits for the refusal box, notes its text and presses its OK.
  void acknowledge(Script& script) {
    script.then([this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return false;
      refusals.push_back(box->text().toStdString());
      Script::later([box] { QTest::keyClick(box, Qt::Key_Return); });
      return true;
    });
  }

  QString home;
  testing::TempDir root;
  fs::path remembered = root / "config" / "quorvane" / "last-game-folder";
  std::vector<std::string> titles;
  std::vector<fs::path> openedAt;
  std::vector<std::string> refusals;
};

TEST_F(GameFolderPickerTest, AFolderWithNoSaveIsRefusedAndTheFolderTakenIsWhereItOpensNextTime) {
  {
    Script script;
    answer(script, root / "empty");
    acknowledge(script);
    answer(script, root / "game");
    EXPECT_EQ(chooseGameFolder({}, remembered), root / "game");
    EXPECT_TRUE(script.finished()) << "stuck after step " << script.stepsDone();
  }
  // First at the home folder, then again at the folder refused.
  ASSERT_EQ(openedAt.size(), 2u);
  EXPECT_EQ(fs::weakly_canonical(openedAt[0]), fs::weakly_canonical(root / "home"));
  EXPECT_EQ(fs::weakly_canonical(openedAt[1]), fs::weakly_canonical(root / "empty"));
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Choose the game's folder", "Choose the game's folder"}));
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_NE(refusals[0].find("holds no saved game"), std::string::npos) << refusals[0];

  // The next time it opens at the folder taken and lists its save, not only its folders;
  // Cancel takes nothing and keeps it.
  {
    Script script;
    script.then([] {
      QFileDialog* dialog = picker();
      if (dialog == nullptr) return false;
      const std::vector<std::string> names = listed(dialog);
      return std::find(names.begin(), names.end(), "SAVE3.GAM") != names.end();
    });
    answer(script, std::nullopt);
    EXPECT_EQ(chooseGameFolder({}, remembered), std::nullopt);
    EXPECT_TRUE(script.finished()) << "stuck after step " << script.stepsDone();
  }
  EXPECT_EQ(fs::weakly_canonical(openedAt.back()), fs::weakly_canonical(root / "game"));
  EXPECT_EQ(testing::readText(remembered), (root / "game").string() + "\n");
}

// A remembered file that is missing, unreadable or names a folder no longer there is no error:
// the picker opens at the home folder.
TEST_F(GameFolderPickerTest, AnUnusableRememberedFolderOpensAtTheHomeFolder) {
  fs::create_directories(remembered.parent_path());
  for (const std::string& content : {std::string(), std::string("/no/such/folder\n")}) {
    testing::writeText(remembered, content);
    Script script;
    answer(script, std::nullopt);
    EXPECT_EQ(chooseGameFolder({}, remembered), std::nullopt);
    EXPECT_TRUE(script.finished()) << "stuck after step " << script.stepsDone();
  }
  // What is no small regular file is passed over without being read: a folder, a FIFO (which
  // would block the read), a link to an endless device, a file far too long to be ours.
  const std::vector<std::function<void()>> unusable = {
      [&] { fs::create_directory(remembered); },
      [&] { ASSERT_EQ(::mkfifo(remembered.c_str(), 0600), 0); },
      [&] { fs::create_symlink("/dev/zero", remembered); },
      [&] {
        testing::writeText(remembered, (root / "game").string());
        fs::resize_file(remembered, std::uintmax_t{1} << 31);
      },
  };
  for (const auto& make : unusable) {
    fs::remove_all(remembered);
    make();
    Script script;
    answer(script, std::nullopt);
    EXPECT_EQ(chooseGameFolder({}, remembered), std::nullopt);
    EXPECT_TRUE(script.finished()) << "stuck after step " << script.stepsDone();
  }
  ASSERT_EQ(openedAt.size(), 6u);
  for (const fs::path& at : openedAt) {
    EXPECT_EQ(fs::weakly_canonical(at), fs::weakly_canonical(root / "home"));
  }
}

// The folder taken is written through a new file of a name nobody can know beforehand: a link
// planted at any fixed name beside the remembered file leads nowhere.
TEST_F(GameFolderPickerTest, ALinkPlantedBesideTheRememberedFileIsNeverFollowed) {
  fs::create_directories(remembered.parent_path());
  testing::writeText(root / "victim", "keep me\n");
  fs::path planted = remembered;
  planted += ".new";
  fs::create_symlink(root / "victim", planted);
  Script script;
  answer(script, root / "game");
  EXPECT_EQ(chooseGameFolder({}, remembered), root / "game");
  EXPECT_TRUE(script.finished()) << "stuck after step " << script.stepsDone();
  EXPECT_EQ(testing::readText(root / "victim"), "keep me\n");
  EXPECT_EQ(testing::readText(remembered), (root / "game").string() + "\n");
  EXPECT_TRUE(fs::is_symlink(planted));
}

}  // namespace
}  // namespace quorvane::app
