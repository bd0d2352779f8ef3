// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quorvane::catalogue {

// Where a line's bytes lie in its file: `length` bytes from `offset`.
struct LineSpan {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// A name list file read line by line, its bytes taken as they are:
// - a line ends at a carriage return (13); a line feed (10) right after it belongs to the line
//   end, a line feed anywhere else is an ordinary byte of the line;
// - the data ends at the end of the file or at its first byte 26 (Ctrl-Z), whichever comes
//   first;
// - a line of any length is read whole; reading past the end gives empty lines.
// The bytes come from a file on disk (every OS call checked, a failure raising EInOutError with
// the OS error's code) or from memory, read by the same rules.
class NameListFile {
 public:
  // Where the bytes are read from.
  class Source {
   public:
    virtual ~Source() = default;
    // Reads up to `size` bytes at `offset`; fewer only at the end of the bytes.
    virtual std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset) = 0;
    virtual void close() {}
  };

  // The most the file reads at a time; a line longer than this is scanned first, then read
  // once.
  static constexpr std::size_t kBufferSize = std::size_t{64} << 10;

  // Opens `path`, or the entry of its folder whose name matches it ignoring case.
  static NameListFile open(const std::filesystem::path& path);
  // The bytes of a name list already read whole.
  static NameListFile ofBytes(std::string bytes);

  // Reads one line and its line end.
  std::string readLine();
  // Reads past one line and its line end, keeping only where the line lies.
  LineSpan skipLine();
  // The same, and the line's bytes in `bytes` where it is at most `most` bytes long (else
  // `bytes` is left empty): a short line costs no second read, a long one no more memory.
  LineSpan skipLine(std::string& bytes, std::size_t most);
  // Hands the bytes of a line found before to `sink`, in order, in pieces no longer than the
  // buffer: a line of any length costs the buffer's size in memory.
  void readSpan(LineSpan span, const std::function<void(std::string_view)>& sink);
  // Reads past the rest of the data without keeping it, in constant memory.
  void skipRest();
  // True when the next byte is the end of the data or a byte 26.
  bool atEnd();
  void close();

 private:
  explicit NameListFile(std::unique_ptr<Source> source);
  // A line as scanning finds it: where it lies, its bytes while they are in the buffer (until
  // the next fill; none for a line that ran past the buffer), and whether a carriage return
  // ended it.
  struct ScannedLine {
    LineSpan span;
    const char* bytes = nullptr;
    bool ended = false;
  };

  // Makes at least one byte of data available; false at the end of the data.
  bool fill();
  // Moves past one line, not past the line feed that may follow its carriage return; a line
  // that runs past the buffer goes to `keep` piece by piece.
  ScannedLine scanLine(const std::function<void(std::string_view)>& keep = {});
  // Moves past a line feed right after a line's carriage return.
  void skipLineFeed();
  // Reads a line that ran past the buffer into a string of exactly its length.
  std::string readLongLine(LineSpan span);

  std::unique_ptr<Source> source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t bufferOffset_ = 0;  // where buffer_[0] lies in the file
  std::uint64_t fileOffset_ = 0;
  bool noMoreData_ = false;  // the file's end or a byte 26 lies at end_
};

}  // namespace quorvane::catalogue
