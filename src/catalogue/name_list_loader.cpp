// SPDX-License-Identifier: MIT
#include "catalogue/name_list_loader.h"

#include <algorithm>
#include <vector>

#include "catalogue/name_list.h"
#include "save/tech_tree.h"

namespace quorvane::catalogue {

using save::kAreaCount;
using save::kLevelCount;
using save::kTechSlotCount;
namespace techtree = save::techtree;

// Lists the lines of "tech.txt" that name an id and gives every tech entry its id and name.
void loadTechNames(Catalogue& catalogue, LoaderTarget& target, std::string_view bytes) {
  std::vector<std::string> lines = parseNameList(bytes);
  // The min lets resize only shrink the list: 300 lines are cut to 205, while 10 stay 10 instead
  // of being padded with empty lines that would then be listed.
  lines.resize(std::min<std::size_t>(lines.size(), kTechNameSlots));
  for (const std::string& line : lines) target.appendTechLine(line);
  for (int area = 1; area <= kAreaCount; ++area) {
    for (int level = 0; level < kLevelCount; ++level) {
      // Slots count from 1 because index 0 of a level's record is its field entry.
      for (int slot = 1; slot <= kTechSlotCount; ++slot) {
        const std::uint8_t id = techtree::techId(area, level, slot);
        // The name is copied because nameOfId returns a view into `lines`, which ends with this
        // function. An id past the last line is still stored, with an empty name.
        catalogue.techEntry(area, level, slot) = {std::string(nameOfId(lines, id)), id};
      }
    }
  }
}

// Gives every field entry its id and name, fills the menus and makes the initial selection.
void loadFieldNames(Catalogue& catalogue, LoaderTarget& target,
                    const save::AreaLevels& initialLevels, std::string_view bytes) {
  const std::vector<std::string> lines = parseNameList(bytes);
  for (int area = 1; area <= kAreaCount; ++area) {
    for (int level = 0; level < kLevelCount; ++level) {
      const std::uint8_t id = techtree::fieldId(area, level);
      catalogue.fieldEntry(area, level) = {std::string(nameOfId(lines, id)), id};
    }
  }
  for (int area = 1; area <= kAreaCount; ++area) {
    for (int level = 0; level < kLevelCount; ++level) {
      // The test is on the id, not the name: a field whose line is missing still gets an empty
      // item, so the items after it keep their index in the menu.
      if (catalogue.fieldEntry(area, level).id != 0) {
        target.appendAreaItem(area, catalogue.fieldEntry(area, level).name);
      }
    }
  }
  // Selecting comes after all menus are filled, since an index needs its item to be there. Areas
  // count from 1 but `initialLevels` from 0, so area 8 takes initialLevels[7].
  for (int area = 1; area <= kAreaCount; ++area)
    target.selectAreaItem(area, initialLevels[area - 1]);
  target.selectSaveSlot(0);
}

void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const save::AreaLevels& initialLevels, std::string_view techBytes,
                   std::string_view fieldBytes) {
  loadTechNames(catalogue, target, techBytes);
  loadFieldNames(catalogue, target, initialLevels, fieldBytes);
}

}  // namespace quorvane::catalogue
