// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "fileio/file.h"

namespace quorvane::fileio {

// Makes `path` a file that holds `bytes` and nothing else so that it is always either what was
// there before or the whole new file: a new file beside it, made exclusively under a random
// name, flushed and put in its place; a link at `path` is replaced, never followed. It gets the
// owner, group and mode of `like` where this user may give them (else this user's, with the
// mode's permission bits), or without `like` is readable and writable by its owner only. A
// folder that takes no new file fails with code 5 and leaves whatever was at `path`.
void writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    File* like);

// The bytes of the regular file at `path`, read whole through one open, as File::openExisting
// opens it: every link on the way judged, and anything but a regular file refused with code 5;
// a failed close is reported like any other step.
std::string readWholeFile(const std::filesystem::path& path);
// The same for a file that may hold at most `mostBytes`: none where it holds more, told from its
// size before anything is read (and from what was read, where it grows meanwhile), so that an
// oversized file never fills the memory.
std::optional<std::string> readWholeFile(const std::filesystem::path& path,
                                         std::uint64_t mostBytes);

}  // namespace quorvane::fileio
