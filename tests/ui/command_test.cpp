// SPDX-License-Identifier: MIT
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWheelEvent>

#include "catalogue/presets.h"
#include "save/patch.h"
#include "save/tech_tree.h"
#include "ui/window_cases.h"
#include "ui/window_fixture.h"

namespace quorvane::ui {

using catalogue::kAdvancedRow;
using catalogue::kAverageRow;
using catalogue::kMaxedOutRow;
using catalogue::kPreWarpRow;
using catalogue::PresetRow;
namespace {

using quorvane::testing::makeSave;
using quorvane::testing::readBytes;
using quorvane::testing::writeBytes;

using cases::patched;

class CommandTest : public WindowTest {
 protected:
  CommandTest() {
    for (int slot = 1; slot <= 10; ++slot) {
      writeBytes(game / ("save" + std::to_string(slot) + ".gam"), makeSave(3, 2));
    }
  }
  QLineEdit* cashField() const { return static_cast<QLineEdit*>(editOf(form->SpinEdit1)); }
  std::vector<std::uint8_t> save(int slot) const {
    return readBytes(game / ("save" + std::to_string(slot) + ".gam"));
  }
};

TEST_F(CommandTest, EnterOrSpaceRightAfterStartPatchesSlotOneWithAverage) {
  for (int pressKey : {Qt::Key_Return, Qt::Key_Space}) {
    writeBytes(game / "save1.gam", makeSave(3, 2));
    open();
    key(pressKey);
    EXPECT_EQ(save(1), patched(makeSave(3, 2), kAverageRow, false, 0)) << pressKey;
    EXPECT_EQ(save(2), makeSave(3, 2));
    form.reset();
  }
}

TEST_F(CommandTest, ClickPatchesTheChosenSlotWithTheMenusAndCash) {
  open();
  click(form->RadioGroup1->ItemButton(9));  // Auto Save
  click(form->RadioButton3);
  chooseItem(form->ComboBox8, 10);
  click(form->CheckBox1);
  click(form->Button1);
  PresetRow expected = kAdvancedRow;
  expected[7] = 10;
  EXPECT_EQ(save(10), patched(makeSave(3, 2), expected, true, 100));
  EXPECT_EQ(save(1), makeSave(3, 2));
}

TEST_F(CommandTest, ASavePatchedByTheWindowReadsBackThroughTheCommandLine) {
  open();
  click(form->RadioGroup1->ItemButton(2));
  chooseItem(form->ComboBox4, 11);
  click(form->Button1);
  const testing::ProcessResult r =
      testing::runProcess({QUORVANE_CLI, "show", "--slot", "3"}, tool());
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("player 3 cash "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" levels 0 1 1 11 2 0 0 0 preset Custom\n"), std::string::npos) << r.out;
}

TEST_F(CommandTest, ClearedTechChangeBoxWritesTheSaveBackUnchanged) {
  open();
  click(form->CheckBox2);
  click(form->CheckBox1);
  click(form->Button1);
  EXPECT_EQ(save(1), makeSave(3, 2));
}

TEST_F(CommandTest, CashAboveTheRangeBecomesTheBoundBeforeTheCommandRuns) {
  open();
  click(form->CheckBox1);
  // A run of digits is a number however long it is: past int's range too.
  for (const char* typed : cases::kCashAboveRange) {
    SCOPED_TRACE(typed);
    writeBytes(game / "save1.gam", makeSave(3));
    click(cashField());
    cashField()->selectAll();
    QTest::keyClicks(cashField(), typed);
    EXPECT_EQ(form->SpinEdit1->Text(), typed);
    click(form->Button1);
    EXPECT_EQ(form->SpinEdit1->Text(), "64000");
    const auto bytes = save(1);
    for (int p = 1; p <= 3; ++p) {
      EXPECT_EQ(bytes[save::cashOffset(p)], 0x00);
      EXPECT_EQ(bytes[save::cashOffset(p) + 1], 0xFA);
    }
  }
  // Below the range: the other bound.
  click(cashField());
  cashField()->selectAll();
  QTest::keyClicks(cashField(), "-5");
  key(Qt::Key_Tab);
  EXPECT_EQ(form->SpinEdit1->Text(), "0");
}

TEST_F(CommandTest, CashTextThatIsNotAnIntegerReadsAsZeroAndStays) {
  open();
  click(form->CheckBox1);
  for (const char* text : cases::kCashNotAnInteger) {
    click(cashField());
    cashField()->selectAll();
    key(Qt::Key_Backspace);
    QTest::keyClicks(cashField(), text);
    click(form->Button1);
    EXPECT_EQ(form->SpinEdit1->Text(), text);
    EXPECT_EQ(form->SpinEdit1->Value(), 0);
    EXPECT_EQ(save(1)[save::cashOffset(2)], 0x00) << text;
    EXPECT_EQ(save(1)[save::cashOffset(2) + 1], 0x00) << text;
  }
  click(cashField());
  key(Qt::Key_Up);
  EXPECT_EQ(form->SpinEdit1->Text(), "100");
}

TEST_F(CommandTest, ArrowsStepByAHundredWithinTheRange) {
  open();
  for (const auto& c : cases::kCashArrowCases) {
    cashField()->setText(c.start);
    if (c.withButton) {
      click(c.up ? upButtonOf(form->SpinEdit1) : downButtonOf(form->SpinEdit1));
    } else {
      click(cashField());
      key(c.up ? Qt::Key_Up : Qt::Key_Down);
    }
    EXPECT_EQ(form->SpinEdit1->Text(), c.after) << c.start;
  }
}

// Holding an arrow button steps at the press, first repeats at 400 ms, then every 100 ms, and
// not at the release. The hold lasts as long as the test's clock says, however busy the
// machine: each count is waited for, and with the clock standing still no more can come.
TEST_F(CommandTest, HoldingAnArrowButtonStepsAtThePressThenRepeats) {
  long long now = 5000;
  vcl::TSpinEdit::SetClockForTests([&] { return now; });
  open();
  cashField()->setText("0");
  QToolButton* up = upButtonOf(form->SpinEdit1);
  QTest::mousePress(up, Qt::LeftButton);
  EXPECT_EQ(form->SpinEdit1->Text(), "100");  // at the press
  now += 390;
  QTest::qWait(30);
  EXPECT_EQ(form->SpinEdit1->Text(), "100");  // 390 ms: no repeat yet
  now += 60;
  testing::waitUntil([&] { return form->SpinEdit1->Text() != "100"; });
  EXPECT_EQ(form->SpinEdit1->Text(), "200");  // 450 ms: the first repeat
  now += 100;
  testing::waitUntil([&] { return form->SpinEdit1->Text() != "200"; });
  EXPECT_EQ(form->SpinEdit1->Text(), "300");  // 550 ms: the second
  QTest::qWait(30);
  EXPECT_EQ(form->SpinEdit1->Text(), "300");
  QTest::mouseRelease(up, Qt::LeftButton);
  now += 1000;
  QTest::qWait(30);
  EXPECT_EQ(form->SpinEdit1->Text(), "300");  // nothing at or after the release
  vcl::TSpinEdit::SetClockForTests(nullptr);
}

// The wheel changes a menu only while it has the focus.
TEST_F(CommandTest, WheelOverAMenuWithoutTheFocusChangesNothing) {
  open();
  QWidget* menu = widgetOf(form->ComboBox3);
  const int before = form->ComboBox3->ItemIndex();
  auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(10, 10), menu->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(menu, &event);
  };
  ASSERT_FALSE(menu->hasFocus());
  wheel(-120);
  EXPECT_EQ(form->ComboBox3->ItemIndex(), before);
  EXPECT_TRUE(form->RadioButton2->Checked());  // still Average
  click(menu);
  key(Qt::Key_Escape);  // the click opened the list
  ASSERT_TRUE(menu->hasFocus());
  wheel(-120);
  EXPECT_EQ(form->ComboBox3->ItemIndex(), before + 1);
}

// Escape on an open menu, the mouse resting on another item, leaves the menu at its item and
// the preset checked; the command then writes the preset's levels.
TEST_F(CommandTest, EscapeOnAnOpenMenuKeepsItsItemAndThePreset) {
  open();
  auto* combo = static_cast<QComboBox*>(widgetOf(form->ComboBox3));
  const int before = form->ComboBox3->ItemIndex();
  ASSERT_EQ(before, kAverageRow[2]);
  click(combo);
  QAbstractItemView* view = combo->view();
  testing::waitUntilExposed(view->window());
  const int other = before == 0 ? 1 : 0;
  QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(other, 0)).center());
  ASSERT_EQ(view->currentIndex().row(), other);  // the list follows the mouse
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_FALSE(view->window()->isVisible());
  EXPECT_EQ(form->ComboBox3->ItemIndex(), before);
  EXPECT_EQ(levels(), kAverageRow);
  EXPECT_EQ(checkedPreset(), "Average");
  click(form->Button1);
  EXPECT_EQ(save(1), patched(makeSave(3, 2), kAverageRow, false, 0));
}

// The command button shows its focus mark from the start, as the platform draws it.
TEST_F(CommandTest, CommandButtonShowsItsFocusMarkFromTheStart) {
  open();
  QWidget* button = widgetOf(form->Button1);
  ASSERT_TRUE(button->hasFocus());
  EXPECT_TRUE(widgetOf(form.get())->testAttribute(Qt::WA_KeyboardFocusChange));
  const QImage marked = button->grab().toImage();
  widgetOf(form.get())->setAttribute(Qt::WA_KeyboardFocusChange, false);
  const QImage unmarked = button->grab().toImage();
  EXPECT_NE(marked, unmarked) << "no focus mark drawn";
}

// Names are in the Windows Western code page: bytes 0x80 to 0x9F are its characters (the five
// it leaves undefined the replacement character), in the menus and the tech list alike, and
// none of them cuts the rest of a name off.
TEST_F(CommandTest, NamesAreDecodedAsTheWindowsWesternCodePage) {
  std::string high;
  for (int byte = 0x80; byte <= 0x9F; ++byte) high += static_cast<char>(byte);
  const QString expected = QString::fromUtf16(
      u"\u20AC\uFFFD\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\uFFFD"
      u"\u017D\uFFFD\uFFFD\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A"
      u"\u0153\uFFFD\u017E\u0178 C\u0153ur de flotte \u00E9t\u00E9");
  const std::string name = high +
                           " C\x9C"
                           "ur de flotte \xE9t\xE9";
  std::string techs = name + "\r\n", fields;
  for (int i = 2; i <= 203; ++i) techs += "Tech " + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 83; ++i) fields += name + "\r\n";
  testing::writeText(tool() / "tech.txt", techs);
  testing::writeText(tool() / "techfields.txt", fields);
  open();
  for (int area = 1; area <= 8; ++area) {
    EXPECT_EQ(static_cast<QComboBox*>(widgetOf(form->AreaMenu(area)))->itemText(0), expected);
  }
  auto* techList = static_cast<QListWidget*>(widgetOf(form->ListBox1));
  ASSERT_GT(techList->count(), 0);
  EXPECT_EQ(techList->item(0)->text(), expected);
}

// Each group's frame line lies above its first row of controls (Top 16), at half the caption's
// height, whatever the style, so that no line strikes through a control.
TEST_F(CommandTest, GroupFramesRunAboveTheirFirstRowOfControls) {
  open();
  for (QWidget* group :
       {widgetOf(form->GroupBox1), widgetOf(form->GroupBox2), widgetOf(form->RadioGroup1)}) {
    const QImage image = group->grab().toImage();
    const int x = image.width() - 3;  // right of any caption
    int line = -1;
    for (int y = 1; y < image.height() && line < 0; ++y) {
      if (image.pixel(x, y) != image.pixel(x, 0)) line = y;
    }
    EXPECT_GE(line, 0) << "no frame drawn";
    EXPECT_LT(line, 16) << "the frame line crosses the first row of controls";
    EXPECT_LE(std::abs(line - group->fontMetrics().height() / 2), 1);
  }
}

TEST_F(CommandTest, TypingRefusesAllButNumberKeysWithABeepAndPastingIsFree) {
  int beeps = 0;
  vcl::setBeepHandler([&] { ++beeps; });
  open();
  click(cashField());
  cashField()->selectAll();
  key(Qt::Key_Backspace);
  QTest::keyClicks(cashField(), "1a2 x+-");
  const QString separator = QLocale().decimalPoint();
  QTest::keyClicks(cashField(), separator);
  EXPECT_EQ(form->SpinEdit1->Text(), "12+-" + separator.toStdString());
  EXPECT_EQ(beeps, 3);
  key(Qt::Key_Return);
  EXPECT_EQ(beeps, 4);
  EXPECT_EQ(save(1), makeSave(3, 2));  // Enter inside the field runs nothing

  QApplication::clipboard()->setText("4x2");
  cashField()->selectAll();
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->SpinEdit1->Text(), "4x2");
  EXPECT_EQ(form->SpinEdit1->Value(), 0);
  EXPECT_EQ(beeps, 4);
}

TEST_F(CommandTest, WindowHasAFixedFrameAndItsDesign) {
  open();
  QWidget* window = widgetOf(form.get());
  EXPECT_EQ(window->minimumSize(), QSize(488, 192));
  EXPECT_EQ(window->maximumSize(), QSize(488, 192));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form->Caption(), "Quorvane");
  EXPECT_EQ(form->Button1->Caption(), "Quorvanize");
  EXPECT_EQ(widgetOf(form->Button1)->geometry(), QRect(8, 8, 73, 17));
  EXPECT_EQ(widgetOf(form->ComboBox4)->geometry(), QRect(88, 88, 145, 21));
  EXPECT_EQ(form->ComboBox4->DropDownCount(), 13);
  EXPECT_EQ(widgetOf(form->SpinEdit1)->geometry(), QRect(8, 35, 57, 22));
  EXPECT_EQ(form->RadioGroup1->Caption(), "Saved game selection");
  EXPECT_TRUE(form->CheckBox2->Checked());
  EXPECT_FALSE(form->CheckBox1->Checked());
  EXPECT_EQ(form->SpinEdit1->Text(), "100");
}

// Every control shows the design's font (the list of names its own smaller one), with or
// without an application style sheet, which keeps fonts from passing down to children.
TEST_F(CommandTest, EveryControlHasTheDesignsFontWithOrWithoutAStyleSheet) {
  for (const QString& styleSheet : {QString(), QStringLiteral("QPushButton { color: black; }")}) {
    qApp->setStyleSheet(styleSheet);
    open();
    QWidget* window = widgetOf(form.get());
    ASSERT_EQ(window->font().pixelSize(), 11);
    QWidget* names = widgetOf(form->ListBox1);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (widget->window() != window) continue;  // the menus' popups
      const bool inNames = widget == names || names->isAncestorOf(widget);
      EXPECT_EQ(widget->font().pixelSize(), inNames ? 8 : 11)
          << widget->metaObject()->className() << " with style sheet '" << styleSheet.toStdString()
          << "'";
      EXPECT_EQ(widget->font().family().toStdString(), window->font().family().toStdString());
    }
    form.reset();
  }
  qApp->setStyleSheet(QString());
}

// Every caption is shown whole where the design puts it, in whichever font the machine has for
// the design's: a radio button or check box holds its mark and its text, a button its text
// within its frame, a group its title.
TEST_F(CommandTest, EveryCaptionIsShownWhole) {
  open();
  QWidget* window = widgetOf(form.get());
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (button->text().isEmpty()) continue;
    const std::string text = button->text().toStdString();
    if (qobject_cast<QPushButton*>(button) != nullptr) {
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      const QRect room =
          button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), room.width()) << text;
    } else {
      EXPECT_LE(button->sizeHint().width(), button->width()) << text;
    }
    EXPECT_LE(button->geometry().right(), button->parentWidget()->width()) << text;
  }
  for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
    if (group->title().isEmpty()) continue;
    EXPECT_LE(group->fontMetrics().horizontalAdvance(group->title()) + 16, group->width())
        << group->title().toStdString();
  }
}

}  // namespace
}  // namespace quorvane::ui
