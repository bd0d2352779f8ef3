// SPDX-License-Identifier: MIT
// The name lists read from bytes in memory, as the web page hands them over: the same line
// rules as from a file, and the same catalogue and menus.
#include <gtest/gtest.h>

#include <map>

#include "catalogue/line_rule_cases.h"
#include "catalogue/name_list_loader.h"
#include "catalogue/presets.h"

namespace quorvane::catalogue {
namespace {

TEST(NameListBytes, LineRules) {
  for (const auto& c : lineRuleCases()) {
    NameListFile list = NameListFile::ofBytes(c.bytes);
    Lines lines;
    do {
      lines.push_back(list.readLine());
    } while (!list.atEnd());
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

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
  for (int area = 1; area <= kAreaCount; ++area) {
    ASSERT_EQ(menus.items[area].size(), static_cast<std::size_t>(kFieldCounts[area - 1]));
    EXPECT_EQ(menus.selected[area], kAverageRow[area - 1]);
  }
  EXPECT_EQ(menus.items[1][0], "F5");  // area 1, level 0: field 5
  EXPECT_EQ(menus.items[2][7], "");    // field 81 has no line
  EXPECT_EQ(catalogue.techEntry(2, 0, 4).name, "T187");
  EXPECT_EQ(catalogue.techEntry(8, 8, 2).name, "T93");
  EXPECT_EQ(menus.slot, 0);
}

TEST(Presets, RecordedLevelsMatchOnlyWhenEveryAreaIsKnown) {
  save::RecordedLevels known{5, 4, 3, 3, 3, 2, 3, 2};
  ASSERT_TRUE(matchingPreset(known));
  EXPECT_EQ(matchingPreset(known)->caption, "Advanced");
  save::RecordedLevels oneUnknown = known;
  oneUnknown[7].reset();
  EXPECT_FALSE(matchingPreset(oneUnknown));
  EXPECT_FALSE(matchingPreset(save::RecordedLevels{5, 4, 3, 3, 3, 2, 3, 3}));
}

}  // namespace
}  // namespace quorvane::catalogue
