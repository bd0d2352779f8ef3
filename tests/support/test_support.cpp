// SPDX-License-Identifier: MIT
#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "fileio/path_text.h"

namespace fs = std::filesystem;

namespace quorvane::testing {

TempDir::TempDir() {
  std::random_device random;
  // path_ stays empty until this object has created a folder itself, so two test runs never share
  // one that already existed.
  for (int attempt = 0; path_.empty(); ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path() / ("quorvane-test-" + std::to_string(random()));
    // create_directory is false for a folder that exists: another draw then.
    if (fs::create_directory(candidate)) path_ = candidate;
    if (attempt > 100) throw std::runtime_error("no temporary folder");
  }
  // Sets mode 0755 outright, since the process's umask may have withheld the bits other users need
  // to enter.
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

TempDir::~TempDir() {
  // Errors go into ec throughout: an exception leaving a destructor would end the whole test
  // program.
  std::error_code ec;
  // Restore write access to anything a test locked down, then remove.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Runs before the iterator advances, so a locked folder is opened up before the walk descends
    // into it. Links are skipped because changing permissions would follow them to a target that
    // may lie outside.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
  // Binary mode keeps Windows from turning \r\n into \n.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const fs::path& path) {
  const auto bytes = readBytes(path);
  return {bytes.begin(), bytes.end()};
}

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream failed and the write does nothing, so this check reports that
  // too.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeText(const fs::path& path, const std::string& text) {
  writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::string> folderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(fileio::utf8Of(entry.path().filename()));
  }
  // Directory iteration has no set order. Sorting is by byte, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorvane::testing
