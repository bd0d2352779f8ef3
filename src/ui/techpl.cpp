// SPDX-License-Identifier: MIT
#include "ui/techpl.h"

#include <string>

#include "catalogue/name_list_loader.h"
#include "catalogue/presets.h"
#include "fileio/io_error.h"
#include "save/patch.h"
#include "save/save_file.h"

namespace quorvane::ui {

using catalogue::kAdvancedRow;
using catalogue::kAverageRow;
using catalogue::kMaxedOutRow;
using catalogue::kPreWarpRow;
using catalogue::PresetRow;

using vcl::TBevelCut;

// Builds the main window and turns the state of its controls into a patch of one save. The
// constructor lays out the controls, activation has the name lists loaded into them, and the
// button reads the menus, boxes and slot and runs the patch. Presets and area menus drive each
// other: a preset sets all eight menus, and a menu change checks the preset they now match, or
// Custom. A menu's item index serves as the area's level throughout, so the items must stand in
// level order.
TForm1* Form1 = nullptr;

// The loader's view of the window: the hidden list, the area menus and the slot chooser.
class TForm1::NameListTarget final : public catalogue::LoaderTarget {
 public:
  explicit NameListTarget(TForm1& form) : form_(form) {}
  void appendTechLine(const std::string& line) override { form_.ListBox1->Items()->Add(line); }
  void appendAreaItem(int area, const std::string& name) override {
    form_.AreaMenu(area)->Items()->Add(name);
  }
  void selectAreaItem(int area, int index) override { form_.AreaMenu(area)->SetItemIndex(index); }
  void selectSaveSlot(int index) override { form_.RadioGroup1->SetItemIndex(index); }

 private:
  // A reference to the window, not a copy, so the target must not outlive it; FormActivate makes
  // one on its stack for a single load.
  TForm1& form_;
};

// An empty folder makes the second path "..", relative to the process's working folder. Both
// arguments read the parameter and their order of evaluation is unspecified, so neither may move
// from it.
TForm1::TForm1(std::filesystem::path workingFolder) : TForm1(workingFolder, workingFolder / "..") {}

// The image is a single heap block of 208,000 bytes that lives as long as the window and is reused
// by every patch.
TForm1::TForm1(std::filesystem::path namesFolder, std::filesystem::path gameFolder)
    : namesFolder_(std::move(namesFolder)),
      gameFolder_(std::move(gameFolder)),
      saveImage_(std::make_unique<save::SaveImage>()) {
  // The controls have to exist before activation, whose handler fills them.
  createControls();
  OnActivate = [this](TObject* sender) { FormActivate(sender); };
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
  SetCaption("Quorvane");
  SetPosition(212, 225);
  SetClientSize(488, 192);
  SetFont("MS Sans Serif", 11);

  Panel1 = new TPanel(this);
  Panel1->AlignToClient();
  Panel1->SetBevelOuter(TBevelCut::bvLowered);
  Panel1->SetTabOrder(0);

  Button1 = new TButton(Panel1, "Quorvanize");
  Button1->SetBounds(8, 8, 73, 17);
  Button1->SetTabOrder(0);
  Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };

  GroupBox1 = new TGroupBox(Panel1, "Tech Levels");
  GroupBox1->SetBounds(88, 8, 393, 121);
  GroupBox1->SetTabOrder(1);

  auto preset = [this](const char* caption, int top, int tabOrder) {
    auto* radio = new TRadioButton(GroupBox1, caption);
    radio->SetBounds(8, top, 83, 17);
    radio->SetTabOrder(tabOrder);
    return radio;
  };
  RadioButton5 = preset("Maxed Out", 80, 0);
  RadioButton4 = preset("Custom", 64, 1);
  RadioButton3 = preset("Advanced", 48, 2);
  RadioButton2 = preset("Average", 32, 3);
  RadioButton1 = preset("Pre Warp", 16, 4);
  // Checked in the design, before the click events are bound.
  RadioButton2->SetChecked(true);
  // One handler serves all five buttons. Bound before the check above, it would run at once and
  // reach for area menus that are not created yet.
  for (TRadioButton* radio :
       {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5}) {
    radio->OnClick = [this](TObject* sender) { RadioButton1Click(sender); };
  }

  auto menu = [this](int left, int top, int tabOrder) {
    auto* combo = new TComboBox(GroupBox1);
    combo->SetBounds(left, top, 145, 21);
    combo->SetDropDownCount(13);
    combo->SetTabOrder(tabOrder);
    combo->OnChange = [this](TObject* sender) { ComboBox1Change(sender); };
    return combo;
  };
  // Areas 1 to 4 fill the left column and 5 to 8 the right, but the tab order weaves between them:
  // 1, 5, 6, 2, 3, 7, 8, 4.
  ComboBox1 = menu(88, 16, 5);
  ComboBox5 = menu(240, 16, 6);
  ComboBox6 = menu(240, 40, 7);
  ComboBox2 = menu(88, 40, 8);
  ComboBox3 = menu(88, 64, 9);
  ComboBox7 = menu(240, 64, 10);
  ComboBox8 = menu(240, 88, 11);
  ComboBox4 = menu(88, 88, 12);
  // A screen reader names each menu for its area; its items are the fields.
  for (int area = 1; area <= save::kAreaCount; ++area) {
    AreaMenu(area)->SetAccessibleName("Tech area " + std::to_string(area));
  }

  // Holds the lines that appendTechLine adds. It has the same bounds as the "Change" box below, so
  // showing it would make the two overlap.
  ListBox1 = new TListBox(GroupBox1);
  ListBox1->SetBounds(8, 96, 73, 17);
  ListBox1->SetVisible(false);
  ListBox1->SetFont("Small Fonts", 8);
  ListBox1->SetTabOrder(13);

  CheckBox2 = new TCheckBox(GroupBox1, "Change");
  CheckBox2->SetBounds(8, 96, 73, 17);
  CheckBox2->SetChecked(true);
  CheckBox2->SetTabOrder(14);
  CheckBox2->SetAccessibleName("Change tech levels");

  RadioGroup1 = new TRadioGroup(Panel1, "Saved game selection");
  RadioGroup1->SetBounds(88, 136, 393, 49);
  // Item order is slot order: Button1Click adds 1 to the index, so "Auto Save" at index 9 stands
  // for slot 10, save10.gam.
  RadioGroup1->SetItems({"Slot 1", "Slot 2", "Slot 3", "Slot 4", "Slot 5", "Slot 6", "Slot 7",
                         "Slot 8", "Slot 9", "Auto Save"},
                        5);
  RadioGroup1->SetTabOrder(2);

  GroupBox2 = new TGroupBox(Panel1, "Cash");
  GroupBox2->SetBounds(8, 120, 73, 65);
  GroupBox2->SetTabOrder(3);

  SpinEdit1 = new TSpinEdit(GroupBox2);
  SpinEdit1->SetBounds(8, 35, 57, 22);
  SpinEdit1->SetIncrement(save::kCashStep);
  SpinEdit1->SetRange(save::kMinCash, save::kMaxCash);
  SpinEdit1->SetValue(100);
  SpinEdit1->SetTabOrder(0);
  SpinEdit1->SetAccessibleName("Cash");

  CheckBox1 = new TCheckBox(GroupBox2, "Change");
  CheckBox1->SetBounds(8, 16, 57, 17);
  CheckBox1->SetTabOrder(1);
  CheckBox1->SetAccessibleName("Change cash");

  Panel2 = new TPanel(Panel1);
  Panel2->SetBounds(8, 32, 73, 81);
  Panel2->SetBevelInner(TBevelCut::bvRaised);
  Panel2->SetBevelOuter(TBevelCut::bvLowered);
  Panel2->SetTabOrder(4);
}

TComboBox* TForm1::AreaMenu(int area) const {
  // Built from the members on each call, so it is usable only once createControls has set all
  // eight.
  const std::array<TComboBox*, 8> menus{ComboBox1, ComboBox2, ComboBox3, ComboBox4,
                                        ComboBox5, ComboBox6, ComboBox7, ComboBox8};
  // An area outside 1..8 throws std::out_of_range: area 0 gives -1, which the cast turns into a
  // huge index that at() refuses.
  return menus.at(static_cast<std::size_t>(area - 1));
}

void TForm1::FormActivate(TObject*) {
  NameListTarget target(*this);
  // kAverageRow is the row of RadioButton2, which createControls checks, so the two have to be
  // changed together.
  catalogue::loadNameLists(catalogue_, target, kAverageRow, namesFolder_);
}

void TForm1::Button1Click(TObject*) {
  // No slot chosen names no save: the command fails before any file is opened.
  if (RadioGroup1->ItemIndex() < 0) throw fileio::EInOutError(fileio::kErrorNoFileName);
  // Stays empty unless the cash box is checked, which keeps "leave the cash alone" distinct from a
  // cash of 0.
  std::optional<std::uint16_t> cash;
  if (CheckBox1->Checked()) cash = static_cast<std::uint16_t>(SpinEdit1->Value());
  // The chooser counts from 0 and the slots from 1: index 2 asks for slot 3.
  const save::PatchRequest request = save::requestOfSwitches(
      RadioGroup1->ItemIndex() + 1, CheckBox2->Checked(), menuLevels(), cash);
  // Nothing is caught here, so a failed patch leaves the handler as an exception.
  save::runPatch(request, *saveImage_, gameFolder_);
}

save::AreaLevels TForm1::menuLevels() const {
  save::AreaLevels levels;
  for (int area = 1; area <= save::kAreaCount; ++area) {
    levels[area - 1] = AreaMenu(area)->ItemIndex();
  }
  return levels;
}

void TForm1::setMenusTo(const save::AreaLevels& row) {
  for (int area = 1; area <= save::kAreaCount; ++area) AreaMenu(area)->SetItemIndex(row[area - 1]);
}

// All eight areas must agree; a single differing menu makes the row unequal.
bool TForm1::menusEqual(const save::AreaLevels& row) const {
  return menuLevels() == row;
}

// Looks at which button is checked and not at the sender, so it works the same for a user's click
// and for the nested call from ComboBox1Change.
void TForm1::RadioButton1Click(TObject*) {
  // Each test on its own; "Custom" has no row and changes nothing.
  if (RadioButton1->Checked()) setMenusTo(kPreWarpRow);
  if (RadioButton2->Checked()) setMenusTo(kAverageRow);
  if (RadioButton3->Checked()) setMenusTo(kAdvancedRow);
  if (RadioButton5->Checked()) setMenusTo(kMaxedOutRow);
}

// Compares the whole row, so it does not matter which menu changed. Starting from Average, moving
// one menu checks Custom unless the new row is another preset's; moving it back checks Average
// again.
void TForm1::ComboBox1Change(TObject*) {
  // Custom first, then the preset the menus match, if any; checking it runs the click handler
  // nested, which sets the menus to the row they already show.
  RadioButton4->SetChecked(true);
  if (menusEqual(kPreWarpRow)) RadioButton1->SetChecked(true);
  // Needs no else: the nested click writes back the same row, so the later tests still see the
  // same menus. Were two preset rows equal, the last one tested would end up checked.
  if (menusEqual(kAverageRow)) RadioButton2->SetChecked(true);
  if (menusEqual(kAdvancedRow)) RadioButton3->SetChecked(true);
  if (menusEqual(kMaxedOutRow)) RadioButton5->SetChecked(true);
}

}  // namespace quorvane::ui
