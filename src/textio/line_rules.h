// The rules of a text file's lines, shared by everything that reads them
// (the files and a reply typed into a stream): a CR, an LF, or a CR directly
// followed by an LF ends a line; NUL bytes are dropped; the first Ctrl-Z ends
// the file; a line holds at most kMaxLine characters. Written lines end with
// CR LF. A file, though not a reply, may open with a UTF-8 byte-order mark,
// which is no part of its first line.
#pragma once

#include <cstddef>
#include <string_view>

namespace novrak::line_rules {

constexpr char kNul = 0;
constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kCtrlZ = 26;

// The longest line delivered; one more character fails with 5.
constexpr std::size_t kMaxLine = 32766;

// Dropped when a file's first bytes; anywhere else ordinary bytes.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What ends each line written.
constexpr std::string_view kLineEnd = "\r\n";

constexpr bool ends_line(char byte) { return byte == kCr || byte == kLf; }

}  // namespace novrak::line_rules
