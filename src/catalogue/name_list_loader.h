// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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
// Plain strings, so that no path is made before main for every program that includes this.
inline constexpr char kTechFileName[] = "tech.txt";
inline constexpr char kFieldFileName[] = "techfields.txt";

// The window's activation work: reads "tech.txt" and "techfields.txt" in `folder` (each found
// ignoring case), writes every entry of the catalogue, fills the target's lists and menus and
// selects `initialLevels` in the menus and the first save slot. "techfields.txt" is read only
// once the tech entries are made, so a failed step of it (EInOutError) leaves the techs listed
// and named and nothing after it done.
// Lines of "tech.txt" past the 205th have no id to name: they are not listed.
void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const save::AreaLevels& initialLevels, const std::filesystem::path& folder = {});

// The two steps of the work, each on the bytes of its list: the tech lines listed and the tech
// entries made; then the field entries made, the menus filled and the initial selection made.
void loadTechNames(Catalogue& catalogue, LoaderTarget& target, std::string_view techBytes);
void loadFieldNames(Catalogue& catalogue, LoaderTarget& target,
                    const save::AreaLevels& initialLevels, std::string_view fieldBytes);

// The same work on the two files' bytes, already read whole ("tech.txt", then
// "techfields.txt"): for a front end that is given bytes, not files.
void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const save::AreaLevels& initialLevels, std::string_view techBytes,
                   std::string_view fieldBytes);

}  // namespace quorvane::catalogue
