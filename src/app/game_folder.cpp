// SPDX-License-Identifier: MIT
#include "app/game_folder.h"

#include <string>
#include <system_error>

#include "fileio/file.h"
#include "fileio/io_error.h"
#include "fileio/path_text.h"
#include "fileio/whole_file.h"
#include "save/save_file.h"
#include "vcl/forms.h"
#include "vcl/platform.h"

namespace fs = std::filesystem;

namespace quorvane::app {

namespace {

constexpr char kTitle[] = "Choose the game's folder";

// The most a remembered folder's file holds: one path.
constexpr std::size_t kRememberedMax = 4096;

// The folder chosen last time, if the file names one that is still there; a missing or
// unreadable file is no error. Only a small regular file is read, without blocking: a FIFO, a
// device or a link to one is passed over, and so is a file too long to be ours.
std::optional<fs::path> lastChosen(const fs::path& remembered) {
  if (remembered.empty()) return std::nullopt;
  std::string text(kRememberedMax, '\0');
  try {
    fileio::File file = fileio::File::openExisting(remembered, fileio::Access::Read);
    if (file.size() > kRememberedMax) return std::nullopt;
    text.resize(file.readAt(text.data(), text.size(), 0));
  } catch (const fileio::EInOutError&) {
    return std::nullopt;
  }
  const std::string line = text.substr(0, text.find('\n'));
  if (line.empty()) return std::nullopt;
  const fs::path folder = fileio::pathFromUtf8(line);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

// Written through a new file of its own, made under a random name and renamed over the old
// file, so that a file half written is never read and no link planted at a fixed name is
// followed; a folder that cannot be remembered is only not remembered.
void remember(const fs::path& remembered, const fs::path& folder) {
  if (remembered.empty()) return;
  std::error_code ec;
  fs::create_directories(remembered.parent_path(), ec);
  const std::string line = fileio::utf8Of(folder) + '\n';
  try {
    fileio::writeWholeFile(
        remembered, {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}, nullptr);
  } catch (const fileio::EInOutError&) {
  }
}

}  // namespace

bool holdsASave(const fs::path& folder) {
  for (int slot = 1; slot <= save::kSlotCount; ++slot) {
    std::error_code ec;
    if (fs::is_regular_file(*save::savePath(slot, folder), ec)) return true;
  }
  return false;
}

std::string gameFolderProblem(const fs::path& folder) {
  std::error_code ec;
  const std::string name = fileio::utf8Of(folder);
  if (!fs::exists(folder, ec)) return "The folder " + name + " does not exist.";
  if (!fs::is_directory(folder, ec)) return name + " is not a folder.";
  if (!holdsASave(folder))
    return "The folder " + name + " holds no saved game (save1.gam to save10.gam).";
  return {};
}

std::optional<fs::path> chooseGameFolder(const fs::path& start, const fs::path& remembered) {
  fs::path from = start;
  // Else the picker's own start: the home folder.
  if (from.empty()) from = lastChosen(remembered).value_or(fs::path());
  for (;;) {
    const std::optional<fs::path> chosen = vcl::SelectDirectory(kTitle, from);
    if (!chosen) return std::nullopt;
    if (holdsASave(*chosen)) {
      remember(remembered, *chosen);
      return chosen;
    }
    vcl::ShowMessage(
        "The folder you chose holds no saved game (save1.gam to save10.gam). Choose the folder "
        "that holds the game's saves.");
    from = *chosen;
  }
}

std::filesystem::path rememberedGameFolderFile() {
  const fs::path folder = vcl::UserConfigurationFolder();
  return folder.empty() ? folder : folder / "last-game-folder";
}

}  // namespace quorvane::app
