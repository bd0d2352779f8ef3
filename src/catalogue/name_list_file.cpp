// SPDX-License-Identifier: MIT
#include "catalogue/name_list_file.h"

#include <optional>
#include <utility>

#include "catalogue/name_list_loader.h"
#include "fileio/name_lookup.h"
#include "fileio/whole_file.h"

namespace quorvane::catalogue {

// Joins the file layer to the loader: each list is found ignoring case, read whole under a size
// cap and passed on as bytes to its own step.
std::string readNameListFile(const std::filesystem::path& path) {
  const std::filesystem::path found = fileio::resolveNameIgnoringCase(path);
  std::optional<std::string> bytes = fileio::readWholeFile(found, kMostNameListBytes);
  // The error carries the resolved path, so it names the entry found on disk, not the spelling
  // asked for.
  if (!bytes) throw ENameListTooLarge(found);
  return std::move(*bytes);
}

void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const save::AreaLevels& initialLevels, const std::filesystem::path& folder) {
  loadTechNames(catalogue, target, readNameListFile(folder / kTechFileName));
  // The temporary string lives until the call returns, so the view of it stays valid throughout
  // the step.
  loadFieldNames(catalogue, target, initialLevels, readNameListFile(folder / kFieldFileName));
}

}  // namespace quorvane::catalogue
