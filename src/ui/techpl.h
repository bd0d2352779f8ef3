// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <filesystem>
#include <memory>

#include "catalogue/catalogue.h"
#include "save/save_image.h"
#include "save/tech_ids.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/spin.h"
#include "vcl/stdctrls.h"

namespace quorvane::ui {

using vcl::TButton;
using vcl::TCheckBox;
using vcl::TComboBox;
using vcl::TGroupBox;
using vcl::TListBox;
using vcl::TObject;
using vcl::TPanel;
using vcl::TRadioButton;
using vcl::TRadioGroup;
using vcl::TSpinEdit;

// The main window: the command button, the "Tech Levels" group with the preset radio buttons,
// the eight area menus and the patch "Change" box, the save slot chooser, and the "Cash" group.
class TForm1 : public vcl::TForm {
 public:
  // `workingFolder` holds the name lists; the saves lie in its parent. Empty: the process's
  // working folder.
  explicit TForm1(std::filesystem::path workingFolder = {});
  // The name lists in `namesFolder`, the saves in `gameFolder`.
  TForm1(std::filesystem::path namesFolder, std::filesystem::path gameFolder);
  ~TForm1() override;

  TPanel* Panel1;
  TButton* Button1;
  TGroupBox* GroupBox1;
  TRadioButton* RadioButton5;
  TRadioButton* RadioButton4;
  TRadioButton* RadioButton3;
  TRadioButton* RadioButton2;
  TRadioButton* RadioButton1;
  TComboBox* ComboBox1;
  TComboBox* ComboBox5;
  TComboBox* ComboBox6;
  TComboBox* ComboBox2;
  TComboBox* ComboBox3;
  TComboBox* ComboBox7;
  TComboBox* ComboBox8;
  TComboBox* ComboBox4;
  TListBox* ListBox1;
  TRadioGroup* RadioGroup1;
  TGroupBox* GroupBox2;
  TSpinEdit* SpinEdit1;
  TCheckBox* CheckBox1;
  TPanel* Panel2;
  TCheckBox* CheckBox2;

  void Button1Click(TObject* Sender);
  void FormActivate(TObject* Sender);
  void ComboBox1Change(TObject* Sender);
  void RadioButton1Click(TObject* Sender);

  // The area menus in area order: AreaMenu(1) is ComboBox1, ..., AreaMenu(8) is ComboBox8.
  TComboBox* AreaMenu(int area) const;

 private:
  class NameListTarget;
  void createControls();
  void setMenusTo(const save::AreaLevels& row);
  bool menusEqual(const save::AreaLevels& row) const;
  save::AreaLevels menuLevels() const;

  std::filesystem::path namesFolder_;
  std::filesystem::path gameFolder_;
  catalogue::Catalogue catalogue_;
  std::unique_ptr<save::SaveImage> saveImage_;
};

// The main window of the running program, while it exists.
extern TForm1* Form1;

}  // namespace quorvane::ui
