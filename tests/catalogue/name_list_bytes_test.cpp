// SPDX-License-Identifier: MIT
// The name lists loaded from bytes in memory, as the web page hands them over: the same
// catalogue and menus as from the files.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/name_list_loader.h"
#include "catalogue/presets.h"
#include "save/tech_tree.h"

namespace quorvane::catalogue {
namespace {

using Lines = std::vector<std::string>;

struct Menus final : LoaderTarget {
  void appendTechLine(const std::string& line) override { techLines.push_back(line); }
  void appendAreaItem(int area, const std::string& name) override { items[area].push_back(name); }
  void selectAreaItem(int area, int index) override { selected[area] = index; }
  void selectSaveSlot(int index) override { slot = index; }
  Lines techLines;
  std::map<int, Lines> items;
  std::map<int, int> selected;
  int slot = -1;
};

TEST(NameListBytes, LoaderFillsTheMenusFromBytes) {
  std::string tech, fields;
  for (int i = 1; i <= 210; ++i) tech += "T" + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 80; ++i) fields += "F" + std::to_string(i) + "\r\n";  // 81..83 missing
  Catalogue catalogue;
  Menus menus;
  loadNameLists(catalogue, menus, kAverageRow, tech, fields);
  EXPECT_EQ(menus.techLines.size(), 205u);  // no id for lines past the 205th
  for (int area = 1; area <= save::kAreaCount; ++area) {
    ASSERT_EQ(menus.items[area].size(), static_cast<std::size_t>(save::kFieldCounts[area - 1]));
    EXPECT_EQ(menus.selected[area], kAverageRow[area - 1]);
  }
  EXPECT_EQ(menus.items[1][0], "F5");  // area 1, level 0: field 5
  EXPECT_EQ(menus.items[2][7], "");    // field 81 has no line
  EXPECT_EQ(catalogue.techEntry(2, 0, 4).name, "T187");
  EXPECT_EQ(catalogue.techEntry(8, 8, 2).name, "T93");
  EXPECT_EQ(menus.slot, 0);
}

}  // namespace
}  // namespace quorvane::catalogue
