// SPDX-License-Identifier: MIT
// Arbitrary bytes for both name list files: the first two bytes say how much of the rest is
// "tech.txt", the remainder is "techfields.txt". The loader must take any bytes without
// crashing, keep its line rules and fill the menus with exactly the fields of the tree; the
// names that `list` prints must be the loader's.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalogue/name_list.h"
#include "catalogue/name_list_file.h"
#include "catalogue/name_list_loader.h"
#include "fileio/io_error.h"
#include "fuzz_folder.h"
#include "save/tech_tree.h"

namespace {

using namespace quorvane::catalogue;
using quorvane::save::kFieldCounts;
namespace techtree = quorvane::save::techtree;

struct CountingWindow final : LoaderTarget {
  void appendTechLine(const std::string& line) override {
    ++techLines;
    if (line.find('\r') != std::string::npos || line.find('\x1a') != std::string::npos)
      std::abort();
  }
  void appendAreaItem(int area, const std::string&) override { ++items[area - 1]; }
  void selectAreaItem(int, int) override {}
  void selectSaveSlot(int index) override { slot = index; }
  int techLines = 0;
  int items[8] = {};
  int slot = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t techSize = std::min<std::size_t>(size - 2, (data[0] << 8) | data[1]);
  const std::filesystem::path& folder = fuzzFolder();
  writeFile(folder / "tool" / "tech.txt", data + 2, techSize);
  writeFile(folder / "tool" / "techfields.txt", data + 2 + techSize, size - 2 - techSize);

  Catalogue catalogue;
  CountingWindow window;
  try {
    loadNameLists(catalogue, window, {0, 1, 1, 1, 2, 0, 0, 0}, folder / "tool");
  } catch (const quorvane::fileio::EInOutError&) {
    std::abort();  // both files exist and are readable: no step may fail
  }
  if (window.techLines < 1 || window.techLines > kTechNameSlots || window.slot != 0) std::abort();
  for (int area = 1; area <= 8; ++area) {
    if (window.items[area - 1] != kFieldCounts[area - 1]) std::abort();
    for (int level = 0; level < 13; ++level) {
      if (catalogue.fieldId(area, level) != techtree::fieldId(area, level)) std::abort();
    }
  }
  // The names `list` prints are the catalogue's.
  const auto techs = parseNameList(readNameListFile(folder / "tool" / "tech.txt"));
  const auto fields = parseNameList(readNameListFile(folder / "tool" / "techfields.txt"));
  for (int area = 1; area <= 8; ++area) {
    for (int level = 0; level < 13; ++level) {
      const CatalogueEntry& field = catalogue.fieldEntry(area, level);
      if (nameOfId(fields, field.id) != field.name) std::abort();
      for (int slot = 1; slot <= 4; ++slot) {
        const CatalogueEntry& tech = catalogue.techEntry(area, level, slot);
        if (nameOfId(techs, tech.id) != tech.name) std::abort();
      }
    }
  }
  return 0;
}
