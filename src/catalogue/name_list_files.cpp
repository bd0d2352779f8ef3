// SPDX-License-Identifier: MIT
// The name lists read from their files on disk: the one part of the reader and the loader that
// uses the file layer.
#include "catalogue/name_list_file.h"
#include "catalogue/name_list_loader.h"
#include "fileio/file.h"

namespace quorvane::catalogue {

namespace {

class FileSource final : public NameListFile::Source {
 public:
  explicit FileSource(fileio::File file) : file_(std::move(file)) {}
  std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset) override {
    return file_.readAt(buffer, size, offset);
  }
  void close() override { file_.close(); }

 private:
  fileio::File file_;
};

}  // namespace

NameListFile NameListFile::open(const std::filesystem::path& path) {
  return NameListFile(std::make_unique<FileSource>(
      fileio::File::openExisting(fileio::resolveNameIgnoringCase(path), fileio::Access::Read)));
}

void loadNameLists(Catalogue& catalogue, LoaderTarget& target,
                   const save::AreaLevels& initialLevels, const std::filesystem::path& folder) {
  loadNameLists(
      catalogue, target, initialLevels, [&] { return NameListFile::open(folder / kTechFileName); },
      [&] { return NameListFile::open(folder / kFieldFileName); });
}

namespace {

// Line k of the file names id k; each kept as text while `keptBytes` leaves room. The rest of
// "tech.txt" is read past as loadNameLists reads it, so that both fail alike; "techfields.txt"
// is read no further than its names.
template <typename Line, std::size_t N>
NameListFile indexLines(const std::filesystem::path& path, std::array<Line, N>& lines,
                        std::size_t& keptBytes, std::size_t most, bool readPastTheRest) {
  NameListFile file = NameListFile::open(path);
  for (std::size_t k = 1; k < N; ++k) {
    lines[k].span = file.skipLine(lines[k].kept, most - keptBytes);
    keptBytes += lines[k].kept.size();
  }
  if (readPastTheRest) file.skipRest();
  return file;
}

}  // namespace

NameListIndex::NameListIndex(const std::filesystem::path& folder)
    : techFile_(indexLines(folder / kTechFileName, techLines_, keptBytes_, kKeptBytes, true)),
      fieldFile_(indexLines(folder / kFieldFileName, fieldLines_, keptBytes_, kKeptBytes, false)) {}

void NameListIndex::handOn(NameListFile& file, const Line& line,
                           const std::function<void(std::string_view)>& sink) {
  if (line.kept.size() == line.span.length) {
    if (!line.kept.empty()) sink(line.kept);
  } else {
    file.readSpan(line.span, sink);
  }
}

void NameListIndex::techName(std::uint8_t id, const std::function<void(std::string_view)>& sink) {
  if (id < techLines_.size()) handOn(techFile_, techLines_[id], sink);
}

void NameListIndex::fieldName(std::uint8_t id, const std::function<void(std::string_view)>& sink) {
  if (id < fieldLines_.size()) handOn(fieldFile_, fieldLines_[id], sink);
}

}  // namespace quorvane::catalogue
