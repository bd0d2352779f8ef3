// SPDX-License-Identifier: MIT
#pragma once

// The cases the window tests of both toolkits share: each toolkit has its own driver, the
// inputs and the outcomes are the same.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/presets.h"
#include "save/patch.h"
#include "save/tech_tree.h"
#include "support/patch_request.h"
#include "support/test_support.h"
#include "ui/techpl.h"

namespace quorvane::ui::cases {

// The name lists the window tests start from, in `folder`: 203 techs "Tech N" and 83 fields
// "Field N".
inline void writeNameLists(const std::filesystem::path& folder) {
  std::filesystem::create_directory(folder);
  std::string techs, fields;
  for (int i = 1; i <= 203; ++i) techs += "Tech " + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 83; ++i) fields += "Field " + std::to_string(i) + "\r\n";
  testing::writeText(folder / "tech.txt", techs);
  testing::writeText(folder / "techfields.txt", fields);
}

// Every control the focus can reach, by its name in the form; the slot chooser's items as
// "Slot 1" to "Slot 10".
inline std::vector<std::pair<vcl::TWinControl*, std::string>> namedControls(const TForm1& f) {
  std::vector<std::pair<vcl::TWinControl*, std::string>> named{
      {f.Button1, "Button1"},           {f.RadioButton1, "RadioButton1"},
      {f.RadioButton2, "RadioButton2"}, {f.RadioButton3, "RadioButton3"},
      {f.RadioButton4, "RadioButton4"}, {f.RadioButton5, "RadioButton5"},
      {f.ComboBox1, "ComboBox1"},       {f.ComboBox2, "ComboBox2"},
      {f.ComboBox3, "ComboBox3"},       {f.ComboBox4, "ComboBox4"},
      {f.ComboBox5, "ComboBox5"},       {f.ComboBox6, "ComboBox6"},
      {f.ComboBox7, "ComboBox7"},       {f.ComboBox8, "ComboBox8"},
      {f.CheckBox1, "CheckBox1"},       {f.CheckBox2, "CheckBox2"},
      {f.SpinEdit1, "SpinEdit1"},       {f.ListBox1, "ListBox1"},
  };
  for (int i = 0; i < 10; ++i)
    named.emplace_back(f.RadioGroup1->ItemButton(i), "Slot " + std::to_string(i + 1));
  return named;
}

// Tab from the start: the focus on the command button, then each tab stop and back to it.
inline const std::vector<std::string> kTabWalk{
    "Button1",   "RadioButton2", "ComboBox1", "ComboBox5", "ComboBox6",
    "ComboBox2", "ComboBox3",    "ComboBox7", "ComboBox8", "ComboBox4",
    "CheckBox2", "Slot 1",       "SpinEdit1", "CheckBox1", "Button1"};

// The cash editor's arrows, from a text in the field: with the arrow button or the arrow key.
struct CashArrowCase {
  const char* start;
  bool up;
  bool withButton;
  const char* after;
};
inline constexpr CashArrowCase kCashArrowCases[] = {
    {"64000", true, false, "64000"}, {"50", false, false, "0"}, {"100", true, true, "200"},
    {"63950", true, true, "64000"},  {"100", false, true, "0"}, {"70000", false, false, "64000"},
    {"12.5", true, true, "100"},
};

// Cash typed above the range: a run of digits is a number however long it is.
inline constexpr const char* kCashAboveRange[] = {"64001", "2147483648", "3000000000",
                                                  "99999999999", "123456789012345678901234567890"};

// Cash texts that are not an integer: they read as 0 and stay as they are.
inline constexpr const char* kCashNotAnInteger[] = {"", "12.5", "+", "-"};

// What the command must leave in a save: the patch applied to the bytes before.
inline std::vector<std::uint8_t> patched(const std::vector<std::uint8_t>& before,
                                         const catalogue::PresetRow& levels, bool setCash,
                                         int cash) {
  auto image = testing::imageOf(before);
  save::PatchRequest request = testing::requestFor(levels);
  if (setCash) request.cash = static_cast<std::uint16_t>(cash);
  save::patchPlayers(*image, request);
  return {image->begin(), image->end()};
}

}  // namespace quorvane::ui::cases
