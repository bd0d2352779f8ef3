// SPDX-License-Identifier: MIT
#include "catalogue/name_list_folder.h"

#include <system_error>
#include <vector>

#include "catalogue/name_list_loader.h"
#include "fileio/name_lookup.h"
#include "fileio/program.h"

namespace fs = std::filesystem;

namespace quorvane::catalogue {

// Picks one folder for both name lists by probing the candidates in order of preference; only the
// tech list is looked for, so a folder without the field list can still be chosen.
fs::path nameListFolder(const fs::path& toolFolder) {
  std::vector<fs::path> candidates{toolFolder};
  // With an empty program path the two derived folders would be relative ones, resolved against
  // the working folder.
  if (const fs::path program = fileio::programFile(); !program.empty()) {
    candidates.push_back(program.parent_path());
    candidates.push_back(program.parent_path() / ".." / "share" / "quorvane");
  }
#ifdef QUORVANE_DATADIR
  candidates.emplace_back(QUORVANE_DATADIR);
#endif
  for (const fs::path& folder : candidates) {
    const fs::path techFile = fileio::resolveNameIgnoringCase(folder / kTechFileName);
    std::error_code ec;
    // Only a definite absence moves on to the next candidate: a dangling link, or a status that
    // fails for another reason, still selects this folder.
    if (fs::symlink_status(techFile, ec).type() != fs::file_type::not_found) return folder;
  }
  return toolFolder;
}

}  // namespace quorvane::catalogue
