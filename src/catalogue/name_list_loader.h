// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue/name_list_file.h"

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
// selects `initialLevels` in the menus and the first save slot. A failed file step raises
// EInOutError and leaves what the steps before it did; nothing after it happens.
// Lines of "tech.txt" past the 205th have no id to name: they are read past and not listed.
void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const save::AreaLevels& initialLevels, const std::filesystem::path& folder = {});

// The same work on the two files' bytes, already read whole ("tech.txt", then
// "techfields.txt"): for a front end that is given bytes, not files.
void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const save::AreaLevels& initialLevels, std::string techBytes,
                   std::string fieldBytes);

// The steps of both: each list is opened where the loader comes to it, so that a file that
// cannot be opened stops the load at that step.
void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const save::AreaLevels& initialLevels,
                   const std::function<NameListFile()>& openTechList,
                   const std::function<NameListFile()>& openFieldList);

// The names of the ids as loadNameLists reads them from the same two files, each read once:
// the names are kept as text up to a total of kKeptBytes, and past that as where each lies in
// its file, so that names of any length are handed on without ever being held whole, read
// again from the file only then: for printing every name of the tree.
class NameListIndex {
 public:
  // Reads "tech.txt" and then "techfields.txt" in `folder` (each found ignoring case) past every
  // line; a failed file step raises EInOutError.
  explicit NameListIndex(const std::filesystem::path& folder = {});

  // Hands the name of tech `id` (field `id`) to `sink` in pieces, in order; id 0 has the
  // empty name.
  void techName(std::uint8_t id, const std::function<void(std::string_view)>& sink);
  void fieldName(std::uint8_t id, const std::function<void(std::string_view)>& sink);

  // The most bytes of names kept as text: real lists hold a few KiB.
  static constexpr std::size_t kKeptBytes = std::size_t{256} << 10;

 private:
  // Where a line lies, and its bytes where they are kept.
  struct Line {
    LineSpan span;
    std::string kept;
  };
  static void handOn(NameListFile& file, const Line& line,
                     const std::function<void(std::string_view)>& sink);

  // Filled by the files' constructors, so declared before them.
  std::size_t keptBytes_ = 0;
  std::array<Line, kTechNameSlots + 1> techLines_{};
  std::array<Line, kFieldNameLines + 1> fieldLines_{};
  NameListFile techFile_;
  NameListFile fieldFile_;
};

}  // namespace quorvane::catalogue
