// SPDX-License-Identifier: MIT
#include "catalogue/name_list_loader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "catalogue/presets.h"
#include "fileio/file.h"
#include "fileio/io_error.h"
#include "save/tech_tree.h"
#include "support/test_support.h"

namespace quorvane::catalogue {
namespace {

using namespace quorvane::fileio;
using namespace quorvane::save;

using quorvane::testing::TempDir;
using quorvane::testing::writeText;

// The row handed to each load. Its element a - 1 is the item expected to be selected in the menu
// of area a.
const AreaLevels kAverage = kAverageRow;

// Records what the loader does to the window.
struct RecordingWindow final : LoaderTarget {
  void appendTechLine(const std::string& line) override { techLines.push_back(line); }
  // The map gains an area's entry only when something is appended to it, so an empty map proves
  // that no menu was touched.
  void appendAreaItem(int area, const std::string& name) override { menus[area].push_back(name); }
  void selectAreaItem(int area, int index) override { selected[area] = index; }
  void selectSaveSlot(int index) override { slot = index; }
  std::vector<std::string> techLines;
  std::map<int, std::vector<std::string>> menus;
  std::map<int, int> selected;
  // Stays -1 until the loader selects a slot. As a complete load selects 0, the two outcomes can
  // be told apart.
  int slot = -1;
};

// Line n ends in the number n, counted from 1 like the ids, so a name read back from the catalogue
// shows which line it came from.
std::string numberedLines(const std::string& prefix, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\r\n";
  return text;
}

class LoaderTest : public ::testing::Test {
 protected:
  // The hook is global and may hold references to a test's local variables, so it is removed even
  // when an assertion has ended the test early.
  void TearDown() override { fileio::fault::setHook(nullptr); }
  // Gives 0 when the load succeeds, otherwise the code of the file error. Exceptions of other
  // types pass through and fail the test.
  int loadFailureCode() {
    try {
      loadNameLists(catalogue, window, kAverage, dir.path());
    } catch (const fileio::EInOutError& e) {
      return e.ErrorCode();
    }
    return 0;
  }
  // A cell counts as empty only with id 0 and no name, since a filled cell may have an id without
  // a name when its line is missing from the list.
  bool catalogueFieldsEmpty() const {
    for (int a = 1; a <= kAreaCount; ++a) {
      for (int l = 0; l < kLevelCount; ++l) {
        if (catalogue.fieldEntry(a, l).id != 0 || !catalogue.fieldEntry(a, l).name.empty())
          return false;
      }
    }
    return true;
  }
  TempDir dir;
  Catalogue catalogue;
  RecordingWindow window;
};

TEST_F(LoaderTest, CompleteFilesFillTheCatalogueMenusAndInitialSelection) {
  writeText(dir / "tech.txt", numberedLines("Tech ", 203));
  writeText(dir / "techfields.txt", numberedLines("Field ", 83));
  loadNameLists(catalogue, window, kAverage, dir.path());

  EXPECT_EQ(window.techLines.size(), 203u);
  EXPECT_EQ(window.techLines[202], "Tech 203");
  // Areas count from 1 but the arrays from 0, hence a - 1; levels and menu items count from 0,
  // tech slots from 1.
  for (int a = 1; a <= kAreaCount; ++a) {
    ASSERT_EQ(window.menus[a].size(), static_cast<std::size_t>(kFieldCounts[a - 1])) << a;
    for (int i = 0; i < kFieldCounts[a - 1]; ++i) {
      EXPECT_EQ(window.menus[a][i], "Field " + std::to_string(techtree::fieldId(a, i)));
    }
    for (int l = 0; l < kLevelCount; ++l) {
      EXPECT_EQ(catalogue.fieldId(a, l), techtree::fieldId(a, l));
      for (int k = 1; k <= kTechSlotCount; ++k) {
        const CatalogueEntry& e = catalogue.techEntry(a, l, k);
        EXPECT_EQ(e.id, techtree::techId(a, l, k));
        // Id 0 marks a slot without a tech, which must have no name either.
        EXPECT_EQ(e.name, e.id == 0 ? "" : "Tech " + std::to_string(e.id));
      }
    }
    EXPECT_EQ(window.selected[a], kAverage[a - 1]);
  }
  EXPECT_EQ(window.menus[1].front(), "Field 5");
  EXPECT_EQ(window.menus[1].back(), "Field 79");
  // Area 2 has eight fields, at levels 0 to 7, so level 8 exists in the catalogue but has no menu
  // item.
  EXPECT_EQ(catalogue.fieldEntry(2, 8).name, "");  // an empty cell
  EXPECT_EQ(window.slot, 0);
}

TEST_F(LoaderTest, ShortAndOddFilesStillFillEveryMenuItem) {
  writeText(dir / "tech.txt", "");
  writeText(dir / "techfields.txt", numberedLines("Field ", 80));
  loadNameLists(catalogue, window, kAverage, dir.path());
  // An empty file still holds one line, the empty name, and that line is listed.
  EXPECT_EQ(window.techLines, std::vector<std::string>{""});
  EXPECT_EQ(catalogue.techEntry(2, 0, 1).name, "");
  // Ids come from the tech tree and not from the list, so the entry has its id even without a
  // name.
  EXPECT_EQ(catalogue.techEntry(2, 0, 1).id, 121);
  // Fields 81, 82 and 83 are the last of areas 2, 3 and 6.
  for (int a : {2, 3, 6}) {
    // A field without a line still gets an item, with an empty name. Leaving it out would make the
    // menu shorter than the area's count of fields.
    EXPECT_EQ(window.menus[a].size(), static_cast<std::size_t>(kFieldCounts[a - 1]));
    EXPECT_EQ(window.menus[a].back(), "") << a;
  }
  EXPECT_EQ(window.menus[1].back(), "Field 79");
}

TEST_F(LoaderTest, TechLinesPastTheLastIdAreReadPastAndNotListed) {
  writeText(dir / "tech.txt", numberedLines("Tech ", 300));
  writeText(dir / "techfields.txt", numberedLines("Field ", 83));
  loadNameLists(catalogue, window, kAverage, dir.path());
  EXPECT_EQ(window.techLines.size(), 205u);
  EXPECT_EQ(window.techLines.back(), "Tech 205");
  EXPECT_EQ(catalogue.techEntry(2, 4, 3).name, "Tech 203");
  EXPECT_EQ(window.slot, 0);
}

TEST_F(LoaderTest, MissingTechFileTouchesNothing) {
  // "tech.txt" is read first, so its absence ends the load before the good field list has any
  // effect.
  writeText(dir / "techfields.txt", numberedLines("Field ", 83));
  EXPECT_EQ(loadFailureCode(), 2);
  EXPECT_TRUE(window.techLines.empty());
  EXPECT_TRUE(window.menus.empty());
  EXPECT_TRUE(window.selected.empty());
  EXPECT_EQ(window.slot, -1);
  // Id 0 here, against 121 after a load, shows that the catalogue was not filled either.
  EXPECT_EQ(catalogue.techEntry(2, 0, 1).id, 0);
}

TEST_F(LoaderTest, MissingFieldFileLeavesTechLinesAndTechEntries) {
  // The techs are already listed and in the catalogue when the second file turns out to be
  // missing, and the failure doesn't take them back.
  writeText(dir / "tech.txt", numberedLines("Tech ", 203));
  EXPECT_EQ(loadFailureCode(), 2);
  EXPECT_EQ(window.techLines.size(), 203u);
  EXPECT_EQ(catalogue.techEntry(2, 0, 1).name, "Tech 121");
  EXPECT_TRUE(catalogueFieldsEmpty());
  EXPECT_TRUE(window.menus.empty());
  EXPECT_TRUE(window.selected.empty());
  EXPECT_EQ(window.slot, -1);
}

// Each list is read whole and closed before its names are used: a failed step of "tech.txt"
// lists nothing, one of "techfields.txt" leaves the techs listed.
TEST_F(LoaderTest, EveryFailingFileStepEndsTheLoadWithItsCode) {
  writeText(dir / "tech.txt", numberedLines("Tech ", 203));
  writeText(dir / "techfields.txt", numberedLines("Field ", 83));
  const struct {
    fileio::FileStep step;
    // Counts calls of the step in this row only. {Close, 2} lets "tech.txt" close normally and
    // fails on "techfields.txt", so 203 techs remain listed.
    int callToFail;  // 1: a step of "tech.txt", 2: the same step of "techfields.txt"
    int injected;
    int code;
    std::size_t techLines;
  } cases[] = {
      {fileio::FileStep::Open, 1, testing::kOsTooManyOpenFiles, 4, 0},
      {fileio::FileStep::Open, 2, testing::kOsAccessDenied, 5, 203},
      {fileio::FileStep::Read, 1, testing::kOsIoError, 1117, 0},
      {fileio::FileStep::Close, 1, testing::kOsIoError, 1117, 0},
      {fileio::FileStep::Close, 2, testing::kOsIoError, 1117, 203},
  };
  for (const auto& c : cases) {
    // A fresh window for each case: the 203 lines left by the second row would otherwise still be
    // there when the third expects none.
    window = RecordingWindow{};
    int calls = 0;
    fileio::fault::setHook([&](fileio::FileStep s) {
      // The count goes up only when the step matches, because && stops before it otherwise.
      // Returning 0 lets the step go ahead.
      return s == c.step && ++calls == c.callToFail ? c.injected : 0;
    });
    EXPECT_EQ(loadFailureCode(), c.code);
    EXPECT_EQ(window.techLines.size(), c.techLines);
    EXPECT_TRUE(window.menus.empty());
    EXPECT_EQ(window.slot, -1);
  }
}

}  // namespace
}  // namespace quorvane::catalogue
