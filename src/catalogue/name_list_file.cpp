// SPDX-License-Identifier: MIT
#include "catalogue/name_list_file.h"

#include "catalogue/name_list_loader.h"
#include "fileio/file.h"
#include "fileio/name_lookup.h"

namespace quorvane::catalogue {

std::string readNameListFile(const std::filesystem::path& path) {
  fileio::File file =
      fileio::File::openExisting(fileio::resolveNameIgnoringCase(path), fileio::Access::Read);
  const std::uint64_t size = file.size();
  if (size > kMostNameListBytes) throw ENameListTooLarge(file.path());
  std::string bytes(static_cast<std::size_t>(size), '\0');
  bytes.resize(file.readAt(bytes.data(), bytes.size(), 0));
  file.close();
  return bytes;
}

void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const save::AreaLevels& initialLevels, const std::filesystem::path& folder) {
  loadTechNames(catalogue, target, readNameListFile(folder / kTechFileName));
  loadFieldNames(catalogue, target, initialLevels, readNameListFile(folder / kFieldFileName));
}

}  // namespace quorvane::catalogue
