// Continuation lines: the lines under a new entry that carry more of its
// description, indented by a blank or a tab ('    | more text'). Kept, they
// are written after their entry as they stand from the start column on.
#pragma once

#include <cstdint>
#include <string_view>

namespace novrak {

// The bytes that indent a continuation line.
constexpr std::string_view kContinuationIndent = " \t";

// True when the line, from the start column on, begins with a blank or a tab
// and holds at least one byte that is neither. A line shorter than the start
// column is none.
bool is_continuation_line(std::string_view line, std::int16_t start_column);

// Which lines of one pass continue the entry last written: those that follow
// it directly, up to the first line that is not a continuation line (an
// entry, written or not, is never one).
class Continuation {
 public:
  explicit Continuation(bool keep) : keep_(keep) {}

  // An entry, or any other line that is no continuation line, ends the lines
  // that continue the entry before it.
  void end() { open_ = false; }
  // Once an entry has been written, the lines below it may continue it.
  void entry_written() { open_ = keep_; }
  // True while the lines below the entry written last may continue it.
  bool open() const { return open_; }
  // For a line that is no entry: true when it is to be written after the
  // entry, whose description it continues.
  bool continues(std::string_view line, std::int16_t start_column) {
    open_ = open_ && is_continuation_line(line, start_column);
    return open_;
  }

 private:
  bool keep_;
  bool open_ = false;
};

}  // namespace novrak
