// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/file.h"

namespace quorvane::catalogue {

// A name list file read line by line, its bytes taken as they are:
// - a line ends at a carriage return (13); a line feed (10) right after it belongs to the line
//   end, a line feed anywhere else is an ordinary byte of the line;
// - the data ends at the end of the file or at its first byte 26 (Ctrl-Z), whichever comes
//   first;
// - a line of any length is read whole; reading past the end gives empty lines.
// Every OS call is checked; a failure raises EInOutError with the OS error's code.
class NameListFile {
 public:
  // Opens `path`, or the entry of its folder whose name matches it ignoring case.
  static NameListFile open(const std::filesystem::path& path);

  // Reads one line and its line end.
  std::string readLine();
  // Reads past the rest of the data without keeping it, in constant memory.
  void skipRest();
  // True when the next byte is the end of the data or a byte 26.
  bool atEnd();
  void close();

 private:
  explicit NameListFile(fileio::File file);
  // Makes at least one byte of data available; false at the end of the data.
  bool fill();

  fileio::File file_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t fileOffset_ = 0;
  bool noMoreData_ = false;  // the file's end or a byte 26 lies at end_
};

}  // namespace quorvane::catalogue
