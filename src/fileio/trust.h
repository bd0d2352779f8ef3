// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "fileio/file.h"

namespace quorvane::fileio {

// Why a file found beside a save, which the tool would write into the save (its journal, its
// backup), may not be used: empty where it may, else what it is, for a message ("file with more
// than one name", "file of a user who may not write the save"). It must have one name and come
// from someone who may write `save`: root, the user running the tool, the save's owner, a member
// of the save's group by the group database where the mode lets the group write, anyone where
// it lets everyone write; a file's group alone proves nothing, as a folder with the
// set-group-ID bit gives its group to every file made in it. Where the save is gone (`save` is
// null), only root, this user and the owner of the folder are trusted.
std::string whyNotTrusted(File& found, File* save);

}  // namespace quorvane::fileio
