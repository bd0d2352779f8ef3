// SPDX-License-Identifier: MIT
#include "catalogue/name_list_loader.h"

#include <vector>

#include "catalogue/name_list_file.h"

namespace quorvane::catalogue {

void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const save::AreaLevels& initialLevels,
                   const std::function<NameListFile()>& openTechList,
                   const std::function<NameListFile()>& openFieldList) {
  // Slot k names id k; slot 0 is never written, so id 0 keeps the empty name.
  std::vector<std::string> names(kTechNameSlots + 1);
  // How often each id is still to be named from the list: its last use takes the name itself
  // rather than a copy, since a name can be megabytes long and the list is dropped at the end.
  std::array<int, 256> techUses{}, fieldUses{};
  for (int area = 1; area <= kAreaCount; ++area) {
    for (int level = 0; level < kLevelCount; ++level) {
      ++fieldUses[techtree::fieldId(area, level)];
      for (int slot = 1; slot <= kTechSlotCount; ++slot)
        ++techUses[techtree::techId(area, level, slot)];
    }
  }
  auto nameOf = [&names](std::array<int, 256>& uses, std::uint8_t id) {
    return --uses[id] == 0 ? std::string(std::move(names[id])) : names[id];
  };

  NameListFile techFile = openTechList();
  int k = 1;
  do {
    if (k <= kTechNameSlots) {
      names[k] = techFile.readLine();
      target.appendTechLine(names[k]);
      ++k;
    } else {
      techFile.skipRest();  // no id is left to name
    }
  } while (!techFile.atEnd());
  techFile.close();

  for (int area = 1; area <= kAreaCount; ++area) {
    for (int level = 0; level < kLevelCount; ++level) {
      for (int slot = 1; slot <= kTechSlotCount; ++slot) {
        const std::uint8_t id = techtree::techId(area, level, slot);
        catalogue.techEntry(area, level, slot) = {nameOf(techUses, id), id};
      }
    }
  }

  NameListFile fieldFile = openFieldList();
  for (int line = 1; line <= kFieldNameLines; ++line) names[line] = fieldFile.readLine();
  fieldFile.close();

  for (int area = 1; area <= kAreaCount; ++area) {
    for (int level = 0; level < kLevelCount; ++level) {
      const std::uint8_t id = techtree::fieldId(area, level);
      catalogue.fieldEntry(area, level) = {nameOf(fieldUses, id), id};
    }
  }

  for (int area = 1; area <= kAreaCount; ++area) {
    for (int level = 0; level < kLevelCount; ++level) {
      if (catalogue.fieldEntry(area, level).id != 0) {
        target.appendAreaItem(area, catalogue.fieldEntry(area, level).name);
      }
    }
  }

  for (int area = 1; area <= kAreaCount; ++area)
    target.selectAreaItem(area, initialLevels[area - 1]);
  target.selectSaveSlot(0);
}

void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const save::AreaLevels& initialLevels, std::string techBytes,
                   std::string fieldBytes) {
  loadNameLists(
      catalogue, target, initialLevels, [&] { return NameListFile::ofBytes(std::move(techBytes)); },
      [&] { return NameListFile::ofBytes(std::move(fieldBytes)); });
}

}  // namespace quorvane::catalogue
