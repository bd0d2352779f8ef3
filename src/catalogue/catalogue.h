// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "save/tech_ids.h"

namespace quorvane::catalogue {

// One id of the tech tree with its name from the name list files.
struct CatalogueEntry {
  std::string name;
  std::uint8_t id = 0;
};

// The tech tree joined with the names: per area and level one field entry and four tech
// entries. Until the name lists are loaded every name is empty and every id 0. The patch reads
// its ids from the tree itself, which holds the same values.
class Catalogue final {
 public:
  const CatalogueEntry& fieldEntry(int area, int level) const { return level_(area, level)[0]; }
  const CatalogueEntry& techEntry(int area, int level, int slot) const {
    return level_(area, level)[static_cast<std::size_t>(slot)];
  }
  CatalogueEntry& fieldEntry(int area, int level) { return level_(area, level)[0]; }
  CatalogueEntry& techEntry(int area, int level, int slot) {
    return level_(area, level)[static_cast<std::size_t>(slot)];
  }

  std::uint8_t fieldId(int area, int level) const { return fieldEntry(area, level).id; }
  std::uint8_t techId(int area, int level, int slot) const {
    return techEntry(area, level, slot).id;
  }

 private:
  using LevelRecord = std::array<CatalogueEntry, 1 + save::kTechSlotCount>;
  const LevelRecord& level_(int area, int level) const { return levels_[area - 1][level]; }
  LevelRecord& level_(int area, int level) { return levels_[area - 1][level]; }
  std::array<std::array<LevelRecord, save::kLevelCount>, save::kAreaCount> levels_{};
};

}  // namespace quorvane::catalogue
