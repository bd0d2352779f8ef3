// SPDX-License-Identifier: MIT
// Writes a demo game folder: ten synthetic saves with a few players each, every player at some
// level of research in each area (different players at different levels), and the tool's
// folder "quorvane" one level below them, as a player sets it up, so that a new user can see
// the tool at work at once.
//   quorvane-demo-game [--force] GAME_DIR
// Existing saves are never overwritten unless --force is given.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "save/patch.h"
#include "save/save_image.h"
#include "save/tech_tree.h"

namespace fs = std::filesystem;
using namespace quorvane;

namespace {

constexpr const char* kUsage = "usage: quorvane-demo-game [--force] GAME_DIR\n";

int usage(const std::string& problem) {
  std::cerr << "quorvane-demo-game: " << problem << "\n" << kUsage;
  return 2;
}

std::unique_ptr<save::SaveImage> demoSave(int slot) {
  auto image = std::make_unique<save::SaveImage>();
  const int players = 2 + slot % 4;
  (*image)[save::kPlayerCountOffset] = static_cast<std::uint8_t>(players);
  for (int p = 1; p <= players; ++p) {
    save::setCash(*image, p, static_cast<std::uint16_t>(1000 * p));
    // Every tech of the tree known, then each area at a level of its own for this player.
    for (int t = 1; t <= save::kMaxTechId; ++t) (*image)[save::techStatusOffset(p, t)] = 1;
    save::AreaLevels levels{};
    for (int area = 1; area <= save::kAreaCount; ++area) {
      levels[area - 1] = (slot + 2 * p + area) % save::kFieldCounts[area - 1];
    }
    save::applyLevels(*image, p, levels);
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  bool force = false;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout
          << "Writes a demo game: ten saves in GAME_DIR and the tool's folder GAME_DIR/quorvane.\n"
          << kUsage << "  --force  overwrite the demo saves where there are saves already\n";
      return 0;
    }
    if (arg == "--force") {
      force = true;
    } else if (arg == "--") {
      for (++i; i < argc; ++i) folders.emplace_back(argv[i]);
    } else if (!arg.empty() && arg[0] == '-') {
      return usage("unknown option '" + arg + "'");
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.size() != 1) return usage("one game folder is needed");
  const fs::path game = folders[0];
  if (!force) {
    for (int slot = 1; slot <= save::kSlotCount; ++slot) {
      const fs::path file = game / save::saveFileName(slot);
      std::error_code ec;
      if (fs::exists(fs::symlink_status(file, ec))) {
        std::cerr << "quorvane-demo-game: " << file.string()
                  << " exists; nothing written (--force overwrites the demo saves)\n";
        return 1;
      }
    }
  }
  std::error_code ec;
  fs::create_directories(game / "quorvane", ec);
  if (ec) {
    std::cerr << "quorvane-demo-game: " << (game / "quorvane").string() << ": " << ec.message()
              << "\n";
    return 1;
  }
  for (int slot = 1; slot <= save::kSlotCount; ++slot) {
    const auto image = demoSave(slot);
    const fs::path file = game / save::saveFileName(slot);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image->data()),
              static_cast<std::streamsize>(image->size()));
    if (!out) {
      std::cerr << "quorvane-demo-game: cannot write " << file.string() << "\n";
      return 1;
    }
  }
  return 0;
}
