// SPDX-License-Identifier: MIT
#include "fileio/trust.h"

namespace quorvane::fileio {

// Who may make a file beside the save is the folder's ACL's to say.
std::string whyNotTrusted(File& found, File*) {
  return found.linkCount() == 1 ? "" : "file with more than one name";
}

}  // namespace quorvane::fileio
