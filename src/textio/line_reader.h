// Reads the lines of a text file: CR (with one LF after it) ends a line, an
// LF and the CR right after a run of LFs stay in the line, NUL bytes are
// dropped, and the file ends at its end or at its first byte 26 (Ctrl-Z),
// after which nothing is read. A byte looked at and left is never read twice.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "textio/file_system.h"
#include "textio/line_notes.h"
#include "textio/stop_marks.h"

namespace novrak {
namespace line_bytes {

// The longest line delivered; one more character fails with 5.
constexpr std::size_t kMaxLine = 32766;
constexpr char kCr = 13;

}  // namespace line_bytes

class LineReader {
 public:
  // The file is asked for this many bytes at a time: a whole block of a file
  // read ahead.
  static constexpr std::size_t kReadSize = 128 * 1024;

  explicit LineReader(std::unique_ptr<ReadableFile> file);

  // True when no byte is left before the end of the file; may read from the
  // file to find out (and fail as a read does).
  bool end_of_file() { return position_ >= count_ && !has_byte(); }
  // The next line without its line end. The view stays valid until the next
  // call. Fails with 62 at the end of the file, 5 for a line of 32,767
  // characters or more.
  std::string_view read_line() {
    // Most lines lie whole in the buffer and end with CR LF: deliver them
    // straight from it.
    if (position_ < count_) {
      const char* bytes = bytes_;
      const std::size_t stop = find_stop(position_);
      if (stop + 1 < count_ && bytes[stop] == line_bytes::kCr &&
          stop - position_ <= line_bytes::kMaxLine) {
        const std::size_t start = position_;
        position_ = stop + (bytes[stop + 1] == '\n' ? 2 : 1);
        return std::string_view(bytes + start, stop - start);
      }
    }
    return read_line_gathering();
  }

  // Has the file note its lines with `noter` where it reads ahead (see
  // line_notes.h); before the first read.
  void note_lines_with(std::unique_ptr<const LineNoter> noter) {
    file_->note_lines_with(std::move(noter));
  }
  // The noted lines from the next line on, taken as if each had been read
  // with read_line; none when the next line has no note. Valid, as are the
  // views noted_line gives for them, until the next call of any other member.
  std::span<const NotedLine> take_noted_lines() {
    while (next_noted_ < noted_count_ && noted_[next_noted_].start < position_) ++next_noted_;
    if (next_noted_ == noted_count_ || noted_[next_noted_].start != position_) return {};
    // The lines that follow each other without a line between.
    std::size_t end = next_noted_ + 1;
    while (end < noted_count_ && noted_[end].start == line_after(noted_[end - 1])) ++end;
    const std::span<const NotedLine> run(noted_ + next_noted_, end - next_noted_);
    position_ = line_after(run.back());
    next_noted_ = end;
    return run;
  }
  std::string_view noted_line(const NotedLine& line) const {
    return std::string_view(bytes_ + line.start, line.length);
  }

  void close() { file_->close(); }

 private:
  static std::size_t line_after(const NotedLine& line) { return line.start + line.length + 2; }
  // Any other line: one that crosses the buffer's end or holds an LF or NUL.
  std::string_view read_line_gathering();
  // True when a byte is ready at position_, refilling the buffer if needed.
  bool has_byte();
  bool refill();
  void gather(std::size_t from, std::size_t to);

  // The position of the first stop byte (NUL, LF, CR) from `from` on, or
  // count_.
  std::size_t find_stop(std::size_t from) const {
    return std::min(next_mark(marks_, from), count_);
  }

  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<char[]> scratch_;             // where the file may put what it reads
  std::unique_ptr<std::uint64_t[]> own_marks_;  // for bytes the file took no notes on
  const std::uint64_t* marks_ = nullptr;        // where bytes_ may stop a line
  const NotedLine* noted_ = nullptr;            // the noted lines of bytes_
  std::size_t noted_count_ = 0;
  std::size_t next_noted_ = 0;   // the first that may still be taken
  const char* bytes_ = nullptr;  // the bytes read last
  std::size_t count_ = 0;        // how many, none of them a 26
  std::size_t position_ = 0;     // next byte of bytes_ to deliver
  bool file_done_ = false;       // no more bytes are to be read from the file
  bool at_end_ = false;
  std::string line_;  // a line that does not lie whole in bytes_
};

}  // namespace novrak
