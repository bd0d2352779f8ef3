// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>
#include <QWindow>
#include <map>

#include "app/script.h"
#include "fileio/io_error.h"
#include "support/test_support.h"
#include "vcl/forms.h"
#include "vcl/platform.h"
#include "vcl/qt/native.h"

namespace fs = std::filesystem;

namespace quorvane::app {
namespace {

using testing::makeSave;
using testing::openMessageBox;
using testing::Script;
using testing::writeBytes;
using testing::writeText;
using vcl::qt::widgetOf;

// Drives the program's start, its failure boxes and its close from inside its own event loop. A
// test queues steps on a Script and calls runApplication, which returns only when the program has
// ended; the steps run from timer ticks meanwhile, and most expectations follow the return. Since
// a box is gone by then, closeBox copies what it sees into a SeenBox before it presses OK. The
// steps reach the window through the global ui::Form1, which is null whenever no window exists.
// The last two tests check the error text and the icon without running the application.
struct SeenBox {
  // The first five fields are filled by position in closeBox, so their order must match its
  // braces. The defaults from stopIcon on are values the tests reject, so a field left unset shows
  // as a failure.
  std::string title;
  std::string text;
  bool stopIcon = false;
  int buttons = 0;
  // Also true when there is no main window to ask.
  bool mainWindowEnabled = true;
  // Owned by the main window (transient for it, so minimised with it), no minimise of its own,
  // and wide enough for its caption in a bold title bar font with the close button beside it.
  bool ownedByTheMainWindow = false;
  bool minimisable = true;
  bool wideEnoughForCaption = false;
};

// Everything in a folder, by name, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> snapshot(const fs::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Only files count: an empty folder added or removed leaves the result the same.
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder)] = testing::readBytes(entry.path());
  }
  return files;
}

class StartupTest : public ::testing::Test {
 protected:
  // The tool folder starts out empty, so a test whose activation is to succeed calls
  // writeNameLists before runApplication.
  StartupTest() {
    fs::create_directory(tool());
    for (int slot = 1; slot <= 10; ++slot)
      writeBytes(game / ("save" + std::to_string(slot) + ".gam"), makeSave(2));
  }
  fs::path tool() const { return game / "tool"; }
  void writeNameLists() {
    std::string techs, fields;
    for (int i = 1; i <= 203; ++i) techs += "Tech " + std::to_string(i) + "\r\n";
    for (int i = 1; i <= 83; ++i) fields += "Field " + std::to_string(i) + "\r\n";
    writeText(tool() / "tech.txt", techs);
    writeText(tool() / "techfields.txt", fields);
  }
  // The window on the test's game folder, counting its activations.
  FormFactory factory() {
    return [this] {
      auto form = std::make_unique<ui::TForm1>(tool());
      // Assigning OnActivate replaces the form's handler, so this one has to call FormActivate
      // itself. It holds a plain pointer because the unique_ptr moves on to the caller, while the
      // handler stays in the form it points to.
      form->OnActivate = [this, f = form.get()](vcl::TObject* sender) {
        // Counted before the call, so an activation that ends in an exception counts too.
        ++activations;
        f->FormActivate(sender);
      };
      return form;
    };
  }
  // Usable only while the window exists, as ui::Form1 may be null; closeBox tests for that first.
  ui::TForm1& form() const { return *ui::Form1; }
  QWidget* window() const { return widgetOf(ui::Form1); }

  // A step that waits for the failure box, notes it and presses its OK button.
  std::function<bool()> closeBox(std::vector<SeenBox>& seen) {
    // The vector is held by reference and filled during the run, so it has to live until
    // runApplication returns.
    return [&seen, this] {
      QMessageBox* box = openMessageBox();
      // A box that is not on the screen yet is left for a later tick, since its size and native
      // window are read below.
      if (box == nullptr || !box->isVisible()) return false;
      seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                      box->icon() == QMessageBox::Critical, static_cast<int>(box->buttons().size()),
                      ui::Form1 == nullptr || window()->isEnabled()});
      if (ui::Form1 != nullptr) {
        // Both links are checked: the widget's parent and the native window's transient parent,
        // which is the one the window system goes by.
        seen.back().ownedByTheMainWindow =
            box->parentWidget() == window() && box->windowHandle() &&
            box->windowHandle()->transientParent() == window()->windowHandle();
      }
      seen.back().minimisable = box->windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
      QFont bold = box->font();
      bold.setBold(true);
      // The 100 pixels leave room beside the caption: one 60 pixels wide in bold needs a box of at
      // least 160.
      seen.back().wideEnoughForCaption =
          box->width() >= QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 100;
      // This comes last because the click ends the box, which must not be read after it.
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      return true;
    };
  }
  std::function<bool()> waitUntilActive() {
    return [this] {
      // The window system gives activation back in its own time after a box closes, so the step is
      // retried until then; input sent earlier could miss the window.
      return openMessageBox() == nullptr && window()->isEnabled() && window()->isActiveWindow();
    };
  }
  // Clicks the command button from the event loop, where the failure box may then wait.
  std::function<bool()> clickButton() {
    return [this] {
      // Clicked directly, the box's loop would run inside this step: running_ would stay true,
      // tick() would return at once, and the closeBox step queued next would never get its turn.
      Script::later([this] { QTest::mouseClick(widgetOf(form().Button1), Qt::LeftButton); });
      return true;
    };
  }
  // Belongs at the end of a script: closing ends the run, and steps still queued would leave
  // finished() false.
  std::function<bool()> closeWindow() {
    return [this] {
      form().Close();
      return true;
    };
  }

  testing::TempDir game;
  // Not reset between runs, so a test that runs the application twice has to zero it.
  int activations = 0;
};

TEST_F(StartupTest, MissingNameListShowsOneBoxAndTheWindowWorksAfterIt) {
  Script script;
  std::vector<SeenBox> boxes;
  bool focusCameBack = false;
  bool clickWhileBoxOpenIgnored = false;
  QWidget other;
  script.then([&] {
    QMessageBox* box = openMessageBox();
    if (box == nullptr || !box->isVisible()) return false;
    // The window takes no clicks while the box is open.
    QTest::mouseClick(widgetOf(form().Button1), Qt::LeftButton);
    // The same box still in front shows that the click started no command with a box of its own.
    clickWhileBoxOpenIgnored = openMessageBox() == box;
    return closeBox(boxes)();
  });
  script.then(waitUntilActive());
  script.then([&] {
    // Read before the other window takes the activation, and the focus with it.
    focusCameBack = form().Button1->Focused();
    other.show();
    other.activateWindow();
    return true;
  });
  script.then([&] { return other.isActiveWindow(); });
  // Coming back from another window, and further down from being minimised, must not run
  // OnActivate again: the count is still 1 at the end.
  script.then([&] {
    window()->activateWindow();
    return true;
  });
  script.then(waitUntilActive());
  script.then([&] {
    window()->showMinimized();
    return true;
  });
  script.then([&] {
    window()->showNormal();
    window()->activateWindow();
    return true;
  });
  script.then(waitUntilActive());
  // No slot is chosen after the failed activation.
  script.then(clickButton());
  script.then(closeBox(boxes));
  script.then(waitUntilActive());
  // Checked inside a step because the controls are gone once runApplication has returned.
  script.then([&] {
    EXPECT_EQ(openMessageBox(), nullptr);
    EXPECT_EQ(form().ListBox1->Items()->Count(), 0);
    for (int area = 1; area <= 8; ++area) EXPECT_EQ(form().AreaMenu(area)->Items()->Count(), 0);
    EXPECT_EQ(form().RadioGroup1->ItemIndex(), -1);
    return closeWindow()();
  });

  // The steps have not run yet, so files may still be set up here. With tech.txt never written,
  // the activation fails with "File not found."
  writeText(tool() / "techfields.txt", "Field 1\r\n");
  EXPECT_EQ(runApplication(factory()), 0);
  EXPECT_TRUE(script.finished()) << "stuck after step " << script.stepsDone();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Quorvane");
  EXPECT_EQ(boxes[0].text, "File not found.");
  EXPECT_TRUE(boxes[0].stopIcon);
  EXPECT_EQ(boxes[0].buttons, 1);
  EXPECT_FALSE(boxes[0].mainWindowEnabled);
  EXPECT_TRUE(clickWhileBoxOpenIgnored);
  EXPECT_TRUE(focusCameBack);
  // This box comes from the click on Button1 with no slot chosen.
  EXPECT_EQ(boxes[1].text, "I/O error 102.");
  EXPECT_EQ(activations, 1);
}

TEST_F(StartupTest, FailedFileStepsOfTheCommandShowTheirText) {
  writeNameLists();
  int lock = -1;
  // The order matters, as the cases share save1.gam and the lock: the second puts a good save back
  // and locks it, the third closes the descriptor, which drops the lock, and the fourth removes
  // the file.
  const struct {
    std::function<void()> prepare;
    std::string text;
  } cases[] = {
      {[&] { writeBytes(game / "save1.gam", std::vector<std::uint8_t>(207'999, 1)); },
       "Read beyond end of file."},
      {[&] {
         writeBytes(game / "save1.gam", makeSave(2));
         // A flock lock belongs to the open file and not to the process, so it can stand in the
         // way of the program's own even though both run in one process.
         lock = ::open((game / "save1.gam").c_str(), O_RDONLY);
         ::flock(lock, LOCK_EX);
       },
       "I/O error 32."},
      {[&] {
         ::close(lock);
         writeBytes(game / "save1.gam", makeSave(200));
       },
       "Invalid player count 200."},
      {[&] { fs::remove(game / "save1.gam"); }, "File not found."},
  };
  Script script;
  std::vector<SeenBox> boxes;
  script.then(waitUntilActive());
  for (const auto& c : cases) {
    // Here c is a reference into the array, so the step reaches the array's element after the loop
    // has ended. The file is changed only when the step runs, after the previous case's box has
    // closed.
    script.then([&] {
      c.prepare();
      return clickButton()();
    });
    script.then(closeBox(boxes));
    script.then(waitUntilActive());
  }
  // The close waits for the focus to return to Button1; until then the step yields false and is
  // tried again.
  script.then([&] { return form().Button1->Focused() && closeWindow()(); });

  EXPECT_EQ(runApplication(factory()), 0);
  EXPECT_TRUE(script.finished()) << "stuck after step " << script.stepsDone();
  // Stops the test on a mismatch, since the loop uses one index for both lists.
  ASSERT_EQ(boxes.size(), std::size(cases));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].text, cases[i].text);
    EXPECT_TRUE(boxes[i].ownedByTheMainWindow);
    EXPECT_FALSE(boxes[i].minimisable);
    EXPECT_TRUE(boxes[i].wideEnoughForCaption);
  }
  EXPECT_FALSE(fs::exists(game / "save1.gam"));  // a missing save is not created
}

TEST_F(StartupTest, TextEndingInAPeriodGetsAnother) {
  writeNameLists();
  FormFactory make = [this] {
    auto form = factory()();
    form->Button1->OnClick = [](vcl::TObject*) { throw std::runtime_error("Ends with a period."); };
    return form;
  };
  Script script;
  std::vector<SeenBox> boxes;
  script.then(waitUntilActive());
  script.then(clickButton());
  script.then(closeBox(boxes));
  script.then(waitUntilActive());
  script.then(closeWindow());
  EXPECT_EQ(runApplication(make), 0);
  ASSERT_EQ(boxes.size(), 1u);
  // The box adds a period even to a message that ends in one, unlike applicationErrorText, tested
  // below.
  EXPECT_EQ(boxes[0].text, "Ends with a period..");
}

TEST_F(StartupTest, ClosingTheWindowInAnyWayEndsWithZeroAndWritesNothing) {
  writeNameLists();
  // Taken once before both runs, so the comparison after the loop covers the two ways of closing
  // together.
  const auto before = snapshot(game.path());
  for (bool altF4 : {false, true}) {
    Script script;
    script.then(waitUntilActive());
    script.then([&] {
      // A menu's list opened and closed, and the focus moved: no second activation.
      QTest::keyClick(widgetOf(form().Button1), Qt::Key_Tab);
      // The first Tab has moved the focus off Button1, so the second goes to whichever control has
      // it now.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      return true;
    });
    script.then([&] {
      if (altF4) {
        // The key goes to the widget as a Qt event, past the window manager, so the program itself
        // has to act on it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier);
      } else {
        form().Close();
      }
      return true;
    });
    activations = 0;
    EXPECT_EQ(runApplication(factory()), 0) << altF4;
    EXPECT_TRUE(script.finished()) << "stuck after step " << script.stepsDone();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(ui::Form1, nullptr);
  }
  EXPECT_EQ(snapshot(game.path()), before);
}

TEST_F(StartupTest, FailureWhileCreatingTheWindowGivesTheApplicationErrorAndOne) {
  Script script;
  std::vector<SeenBox> boxes;
  // No window exists in this run, so closeBox skips its ownership check.
  script.then(closeBox(boxes));
  const int status =
      runApplication([]() -> std::unique_ptr<ui::TForm1> { throw fileio::EInOutError(3); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ui::Form1, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Application Error");
  EXPECT_TRUE(boxes[0].stopIcon);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves open what follows "at ".
  EXPECT_EQ(boxes[0].text.rfind("Exception EInOutError in module quorvane_app_tests at ", 0), 0u)
      << boxes[0].text;
  EXPECT_NE(boxes[0].text.find(".\nInvalid filename."), std::string::npos) << boxes[0].text;
}

TEST(ApplicationErrorText, PeriodOnlyWhenTheMessageLacksOne) {
  // Cut from the line break on, the text must be the break and "Done." with its single period.
  EXPECT_EQ(vcl::applicationErrorText(std::runtime_error("Done."))
                .substr(vcl::applicationErrorText(std::runtime_error("Done.")).find('\n')),
            "\nDone.");
  const std::string empty = vcl::applicationErrorText(std::runtime_error(""));
  // An empty message gets no period: the text ends at the line break.
  EXPECT_EQ(empty.back(), '\n');
  EXPECT_NE(empty.find("Exception runtime_error in module "), std::string::npos);
}

// The icon the program carries as plain pixels is its PNG image, pixel for pixel, once the
// platform is set up: the windows show it.
TEST(ApplicationIcon, IsTheImagesPixels) {
  int argc = 1;
  char name[] = "quorvane_app_tests";
  char* argv[] = {name, nullptr};
  // Cleared first, so that an icon set earlier cannot pass for the one InitializePlatform sets.
  QApplication::setWindowIcon(QIcon());
  const vcl::Platform platform = vcl::InitializePlatform(argc, argv);
  // Through a pixmap as the icon's image goes, whose premultiplied pixels round the
  // translucent edges.
  const QImage expected = QPixmap::fromImage(QImage(QStringLiteral(QUORVANE_ICON_IMAGE)))
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
  // An image that failed to load is 0 by 0 and stops the test here.
  ASSERT_EQ(expected.size(), QSize(64, 64));
  const QIcon icon = QApplication::windowIcon();
  // With 64 by 64 as the only size, the pixmap asked for below is not scaled from another.
  ASSERT_EQ(icon.availableSizes(), QList<QSize>{QSize(64, 64)});
  const QImage shown = icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
  // Compared by their pixels: the PNG's image also names a colour space.
  const auto pixels = [](const QImage& image) {
    // Row by row, 64 times 64 giving 4096 values; the list does not carry the image's shape, which
    // the size checks above cover.
    std::vector<QRgb> all;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) all.push_back(image.pixel(x, y));
    return all;
  };
  EXPECT_EQ(pixels(shown), pixels(expected));
}

}  // namespace
}  // namespace quorvane::app
