// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QLineEdit>
#include <QToolButton>

#include "catalogue/tech_tree.h"
#include "save/patch.h"
#include "catalogue/presets.h"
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

// What the command must leave in a save: the patch applied to the bytes before.
std::vector<std::uint8_t> patched(const std::vector<std::uint8_t>& before, const PresetRow& levels,
                                  bool setCash, int cash) {
  auto image = std::make_unique<save::SaveImage>();
  std::copy(before.begin(), before.end(), image->begin());
  save::PatchInputs inputs;
  inputs.slot = 0;
  inputs.areaLevels = levels;
  inputs.setCash = setCash;
  inputs.cashValue = cash;
  save::patchPlayers(*image, inputs, catalogue::TechTreeIds{});
  return {image->begin(), image->end()};
}

class CommandTest : public WindowTest {
 protected:
  CommandTest() {
    for (int slot = 1; slot <= 10; ++slot) {
      writeBytes(game / ("save" + std::to_string(slot) + ".gam"), makeSave(3, 2));
    }
  }
  QLineEdit* cashField() const { return static_cast<QLineEdit*>(form->SpinEdit1->FocusTarget()); }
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
  click(cashField());
  cashField()->selectAll();
  QTest::keyClicks(cashField(), "64001");
  EXPECT_EQ(form->SpinEdit1->Text(), "64001");
  click(form->Button1);
  EXPECT_EQ(form->SpinEdit1->Text(), "64000");
  const auto bytes = save(1);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(bytes[save::cashOffset(p)], 0x00);
    EXPECT_EQ(bytes[save::cashOffset(p) + 1], 0xFA);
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
  for (const char* text : {"", "12.5", "+", "-"}) {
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
  const struct {
    const char* start;
    bool up;
    bool withButton;
    const char* after;
  } cases[] = {
      {"64000", true, false, "64000"}, {"50", false, false, "0"}, {"100", true, true, "200"},
      {"63950", true, true, "64000"},  {"100", false, true, "0"}, {"70000", false, false, "64000"},
      {"12.5", true, true, "100"},
  };
  for (const auto& c : cases) {
    cashField()->setText(c.start);
    if (c.withButton) {
      click(c.up ? form->SpinEdit1->UpButton() : form->SpinEdit1->DownButton());
    } else {
      click(cashField());
      key(c.up ? Qt::Key_Up : Qt::Key_Down);
    }
    EXPECT_EQ(form->SpinEdit1->Text(), c.after) << c.start;
  }
  EXPECT_EQ(form->SpinEdit1->UpButton()->autoRepeatDelay(), 400);
  EXPECT_EQ(form->SpinEdit1->UpButton()->autoRepeatInterval(), 100);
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
  QWidget* window = form->Handle();
  EXPECT_EQ(window->minimumSize(), QSize(488, 192));
  EXPECT_EQ(window->maximumSize(), QSize(488, 192));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form->Caption(), "Quorvane");
  EXPECT_EQ(form->Button1->Caption(), "Quorvanize");
  EXPECT_EQ(form->Button1->Handle()->geometry(), QRect(8, 8, 73, 17));
  EXPECT_EQ(form->ComboBox4->Handle()->geometry(), QRect(88, 88, 145, 21));
  EXPECT_EQ(form->ComboBox4->DropDownCount(), 13);
  EXPECT_EQ(form->SpinEdit1->Handle()->geometry(), QRect(8, 35, 57, 22));
  EXPECT_EQ(form->RadioGroup1->Caption(), "Saved game selection");
  EXPECT_TRUE(form->CheckBox2->Checked());
  EXPECT_FALSE(form->CheckBox1->Checked());
  EXPECT_EQ(form->SpinEdit1->Text(), "100");
}

}  // namespace
}  // namespace quorvane::ui
