// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "catalogue/catalogue.h"

namespace quorvane::catalogue {

// What the window offers the loader: its lists and selections.
class LoaderTarget {
 public:
  virtual ~LoaderTarget() = default;
  // Appends one line of "tech.txt" to the hidden list of the window.
  virtual void appendTechLine(const std::string& line) = 0;
  // Appends a field name to the menu of `area` (1..8).
  virtual void appendAreaItem(int area, const std::string& name) = 0;
  // Selects an item of the menu of `area`, raising no change event.
  virtual void selectAreaItem(int area, int index) = 0;
  // Selects an item of the save slot chooser.
  virtual void selectSaveSlot(int index) = 0;
};

inline constexpr int kTechNameSlots = 205;  // tech ids 1..205
inline constexpr int kFieldNameLines = 83;  // field ids 1..83
inline const std::filesystem::path kTechFileName = "tech.txt";
inline const std::filesystem::path kFieldFileName = "techfields.txt";

// The window's activation work: reads "tech.txt" and "techfields.txt" in `folder` (each found
// ignoring case), writes every entry of the catalogue, fills the target's lists and menus and
// selects `initialLevels` in the menus and the first save slot. A failed file step raises
// EInOutError and leaves what the steps before it did; nothing after it happens.
// Lines of "tech.txt" past the 205th have no id to name: they are read past and not listed.
void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const std::array<int, kAreaCount>& initialLevels,
                   const std::filesystem::path& folder = {});

}  // namespace quorvane::catalogue
