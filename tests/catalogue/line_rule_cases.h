// SPDX-License-Identifier: MIT
#pragma once

// The line rules of a name list, as cases of bytes and the lines they hold.

#include <string>
#include <vector>

namespace quorvane::catalogue {

using Lines = std::vector<std::string>;

struct LineRuleCase {
  const char* name;
  std::string bytes;
  Lines lines;  // read like "tech.txt": to the end of the data
};

inline std::vector<LineRuleCase> lineRuleCases() {
  const std::string longLine(300, 'x');
  // Lines longer than any buffer a reader might use: a line is read whole.
  const std::string bufferSized((std::size_t{64} << 10) - 1, 'y');
  const std::string big(std::size_t{300} << 10, 'b');
  return {
      {"empty file: one empty name", "", {""}},
      {"CR LF line ends", "Alpha\r\nBeta\r\n", {"Alpha", "Beta"}},
      {"last line without a line end", "Alpha\r\nBeta", {"Alpha", "Beta"}},
      {"ending in an empty line", "Alpha\r\nBeta\r\n\r\n", {"Alpha", "Beta", ""}},
      {"CR alone ends a line", "Alpha\rBeta\r", {"Alpha", "Beta"}},
      {"LF alone is part of the name", "Alpha\nBeta\n", {"Alpha\nBeta\n"}},
      {"CR LF LF: the second LF begins the next line", "Alpha\r\n\nBeta\r\n", {"Alpha", "\nBeta"}},
      {"LF CR", "Alpha\n\rBeta", {"Alpha\n", "Beta"}},
      {"Ctrl-Z in the middle of a line", "Alpha\r\nBe\x1ata\r\nGamma", {"Alpha", "Be"}},
      {"Ctrl-Z at the start of a line",
       "Alpha\r\n\x1a"
       "Beta",
       {"Alpha"}},
      {"Ctrl-Z first",
       "\x1a"
       "Alpha",
       {""}},
      {"blanks are kept", "  Alpha \t\r\n", {"  Alpha \t"}},
      {"bytes taken as they are",
       std::string("\x01\x80\xff\0z\r\n", 7),
       {std::string("\x01\x80\xff\0z", 5)}},
      {"a 300-byte line is read whole", longLine + "\r\nB", {longLine, "B"}},
      {"line end across the buffer edge", bufferSized + "\r\nB", {bufferSized, "B"}},
      {"line across the buffer edge", bufferSized + "yy\r\nB", {bufferSized + "yy", "B"}},
      {"Ctrl-Z in a later buffer",
       bufferSized + "\r\nB\x1a"
                     "C\r\nD",
       {bufferSized, "B"}},
      {"a 300 KiB line", big + "\r\nnext", {big, "next"}},
      {"a 300 KiB line cut by Ctrl-Z", big + "\x1a" + big, {big}},
      {"a 300 KiB line between short ones", "a\r\n" + big + "\rc", {"a", big, "c"}},
  };
}

}  // namespace quorvane::catalogue
