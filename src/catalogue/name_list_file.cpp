// SPDX-License-Identifier: MIT
#include "catalogue/name_list_file.h"

#include <algorithm>
#include <cstring>

namespace quorvane::catalogue {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = 26;
}  // namespace

NameListFile::NameListFile(fileio::File file) : file_(std::move(file)), buffer_(kBufferSize) {}

NameListFile NameListFile::open(const std::filesystem::path& path) {
  return NameListFile(
      fileio::File::openExisting(fileio::resolveNameIgnoringCase(path), fileio::Access::Read));
}

bool NameListFile::fill() {
  if (pos_ < end_) return true;
  if (noMoreData_) return false;
  const std::size_t n = file_.readAt(buffer_.data(), buffer_.size(), fileOffset_);
  fileOffset_ += n;
  pos_ = 0;
  end_ = n;
  if (n < buffer_.size()) noMoreData_ = true;
  // Nothing from the first byte 26 on is data. Found once per buffer, so that the line
  // scans stay linear however short the lines are.
  if (const void* stop = std::memchr(buffer_.data(), kEndOfText, n)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
    noMoreData_ = true;
  }
  return pos_ < end_;
}

std::string NameListFile::readLine() {
  std::string line;
  if (!fill()) return line;
  const char* start = buffer_.data() + pos_;
  const std::size_t available = end_ - pos_;
  if (const auto* cr = static_cast<const char*>(std::memchr(start, kCarriageReturn, available))) {
    line.assign(start, static_cast<std::size_t>(cr - start));
    pos_ += static_cast<std::size_t>(cr - start) + 1;
  } else if (noMoreData_) {
    // The data ends within this buffer, and so does the line.
    line.assign(start, available);
    pos_ = end_;
    return line;
  } else {
    // A line that runs past the buffer: its end is found first, then the line is read once
    // into a string of exactly its length, so that it costs its own size in memory and is
    // copied once, however long it is.
    const std::uint64_t lineStart = fileOffset_ - available;
    std::size_t length = available;
    bool ended = false;
    pos_ = end_;
    while (!ended && fill()) {
      const char* chunk = buffer_.data() + pos_;
      const auto* cr = static_cast<const char*>(std::memchr(chunk, kCarriageReturn, end_ - pos_));
      const std::size_t taken = cr ? static_cast<std::size_t>(cr - chunk) : end_ - pos_;
      length += taken;
      pos_ += taken + (cr ? 1 : 0);
      ended = cr != nullptr;
    }
    line.resize(length);
    line.resize(file_.readAt(line.data(), length, lineStart));
    if (!ended) return line;
  }
  if (fill() && buffer_[pos_] == kLineFeed) ++pos_;
  return line;
}

void NameListFile::skipRest() {
  while (fill()) pos_ = end_;
}

bool NameListFile::atEnd() {
  return !fill();
}

void NameListFile::close() {
  file_.close();
}

}  // namespace quorvane::catalogue
