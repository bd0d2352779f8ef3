#include "catalogue/name_list_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

namespace quorvane::catalogue {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = 26;
}  // namespace

NameListFile::NameListFile(save::FileHandle file) : file_(std::move(file)), buffer_(kBufferSize) {}

NameListFile NameListFile::open(const std::filesystem::path& path) {
  return NameListFile(save::FileHandle::openRegular(save::resolveNameIgnoringCase(path), O_RDONLY));
}

bool NameListFile::fill() {
  if (pos_ < end_) return true;
  if (noMoreData_) return false;
  const std::size_t n = file_.readAt(buffer_.data(), buffer_.size(), fileOffset_);
  fileOffset_ += static_cast<off_t>(n);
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
  while (fill()) {
    const char* start = buffer_.data() + pos_;
    const std::size_t available = end_ - pos_;
    const auto* cr = static_cast<const char*>(std::memchr(start, kCarriageReturn, available));
    if (cr == nullptr) {
      // A line that runs past the buffer grows as it is read (geometrically, so in linear
      // time); nothing is set aside for what the file may still hold.
      line.append(start, available);
      pos_ = end_;
      continue;
    }
    line.append(start, static_cast<std::size_t>(cr - start));
    pos_ += static_cast<std::size_t>(cr - start) + 1;
    if (fill() && buffer_[pos_] == kLineFeed) ++pos_;
    break;
  }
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
