// SPDX-License-Identifier: MIT
#include "catalogue/name_list_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace quorvane::catalogue {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = 26;
}  // namespace

// The buffer is not cleared: every byte of it is read into before it is looked at.
NameListFile::NameListFile(std::unique_ptr<Source> source)
    : source_(std::move(source)), buffer_(new char[kBufferSize]) {}

namespace {

class BytesSource final : public NameListFile::Source {
 public:
  explicit BytesSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset) override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::string bytes_;
};

}  // namespace

NameListFile NameListFile::ofBytes(std::string bytes) {
  return NameListFile(std::make_unique<BytesSource>(std::move(bytes)));
}

bool NameListFile::fill() {
  if (pos_ < end_) return true;
  if (noMoreData_) return false;
  const std::size_t n = source_->readAt(buffer_.get(), kBufferSize, fileOffset_);
  bufferOffset_ = fileOffset_;
  fileOffset_ += n;
  pos_ = 0;
  end_ = n;
  if (n < kBufferSize) noMoreData_ = true;
  // Nothing from the first byte 26 on is data. Found once per buffer, so that the line
  // scans stay linear however short the lines are.
  if (const void* stop = std::memchr(buffer_.get(), kEndOfText, n)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.get());
    noMoreData_ = true;
  }
  return pos_ < end_;
}

NameListFile::ScannedLine NameListFile::scanLine(
    const std::function<void(std::string_view)>& keep) {
  if (!fill()) return {{bufferOffset_ + pos_, 0}, buffer_.get() + pos_, false};
  const char* start = buffer_.get() + pos_;
  const std::size_t available = end_ - pos_;
  const std::uint64_t lineStart = bufferOffset_ + pos_;
  if (const auto* cr = static_cast<const char*>(std::memchr(start, kCarriageReturn, available))) {
    const auto length = static_cast<std::size_t>(cr - start);
    pos_ += length + 1;
    return {{lineStart, length}, start, true};
  }
  if (noMoreData_) {
    // The data ends within this buffer, and so does the line.
    pos_ = end_;
    return {{lineStart, available}, start, false};
  }
  // A line that runs past the buffer: scanned on, buffer by buffer, to its end.
  std::uint64_t length = available;
  bool ended = false;
  pos_ = end_;
  if (keep) keep({start, available});
  while (!ended && fill()) {
    const char* chunk = buffer_.get() + pos_;
    const auto* cr = static_cast<const char*>(std::memchr(chunk, kCarriageReturn, end_ - pos_));
    const std::size_t taken = cr ? static_cast<std::size_t>(cr - chunk) : end_ - pos_;
    if (keep) keep({chunk, taken});
    length += taken;
    pos_ += taken + (cr ? 1 : 0);
    ended = cr != nullptr;
  }
  return {{lineStart, length}, nullptr, ended};
}

void NameListFile::skipLineFeed() {
  if (fill() && buffer_[pos_] == kLineFeed) ++pos_;
}

std::string NameListFile::readLongLine(LineSpan span) {
  // Read once into a string of exactly its length, so that it costs its own size in memory
  // and is copied once, however long it is.
  std::string line(static_cast<std::size_t>(span.length), '\0');
  line.resize(source_->readAt(line.data(), line.size(), span.offset));
  return line;
}

std::string NameListFile::readLine() {
  const ScannedLine scanned = scanLine();
  std::string line = scanned.bytes
                         ? std::string(scanned.bytes, static_cast<std::size_t>(scanned.span.length))
                         : readLongLine(scanned.span);
  if (scanned.ended) skipLineFeed();
  return line;
}

LineSpan NameListFile::skipLine() {
  const ScannedLine scanned = scanLine();
  if (scanned.ended) skipLineFeed();
  return scanned.span;
}

LineSpan NameListFile::skipLine(std::string& bytes, std::size_t most) {
  bytes.clear();
  bool tooLong = false;
  const ScannedLine scanned = scanLine([&](std::string_view piece) {
    tooLong = tooLong || bytes.size() + piece.size() > most;
    if (!tooLong) bytes += piece;
  });
  if (scanned.bytes && scanned.span.length <= most) {
    bytes.assign(scanned.bytes, static_cast<std::size_t>(scanned.span.length));
  } else if (tooLong || scanned.bytes) {
    bytes.clear();
    bytes.shrink_to_fit();
  }
  if (scanned.ended) skipLineFeed();
  return scanned.span;
}

void NameListFile::readSpan(LineSpan span, const std::function<void(std::string_view)>& sink) {
  const std::size_t size =
      static_cast<std::size_t>(std::min<std::uint64_t>(span.length, kBufferSize));
  const std::unique_ptr<char[]> piece(new char[size]);
  for (std::uint64_t done = 0; done < span.length;) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(span.length - done, size));
    const std::size_t got = source_->readAt(piece.get(), want, span.offset + done);
    if (got == 0) return;  // the file was cut short since it was scanned
    sink(std::string_view(piece.get(), got));
    done += got;
  }
}

void NameListFile::skipRest() {
  while (fill()) pos_ = end_;
}

bool NameListFile::atEnd() {
  return !fill();
}

void NameListFile::close() {
  source_->close();
}

}  // namespace quorvane::catalogue
