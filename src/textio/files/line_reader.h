// Reads the lines of a text file by the rules of line_rules.h. The file is
// read in large blocks; a byte looked at and left is never read twice, and
// nothing after the first Ctrl-Z is ever read. A byte-order mark that opens
// the file is dropped. Between blocks the reader looks
// at the interrupt flag, so that Ctrl+C or a termination signal ends the run
// even in the middle of an endless line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "textio/files/file_system.h"
#include "textio/files/stop_marks.h"
#include "textio/line_rules.h"

namespace novrak {

class LineReader {
 public:
  // The file is asked for this many bytes at a time.
  static constexpr std::size_t kReadSize = 128 * 1024;

  explicit LineReader(std::unique_ptr<ReadableFile> file);

  // True when no byte is left before the end of the file; may read from the
  // file to find out (and fail as a read does).
  bool end_of_file() { return position_ >= count_ && !has_byte(); }

  // The next line without its line end. The view stays valid until the next
  // call. Fails with 62 at the end of the file, 5 for a line of 32,767
  // characters or more.
  std::string_view read_line() {
    // Most lines lie whole in the buffer: deliver them straight from it.
    if (position_ < lines_end_) {
      const std::size_t start = position_;
      const std::size_t stop = next_mark(marks_.get(), start);
      if (line_rules::ends_line(bytes_[stop]) && stop - start <= line_rules::kMaxLine) {
        position_ = stop + 1;
        if (bytes_[stop] == line_rules::kCr && bytes_[position_] == line_rules::kLf) ++position_;
        return std::string_view(bytes_.get() + start, stop - start);
      }
    }
    return read_line_gathering();
  }

  // True when the next line, or the end of the file, can be taken without
  // asking the file for more bytes (so without waiting for it).
  bool next_line_buffered() const { return position_ < lines_end_; }
  // True when asking the file for more bytes may wait (see ReadableFile).
  bool file_may_wait() const { return file_->may_wait(); }

  // False once closed. Nothing but open() may be asked of a closed reader.
  bool open() const { return file_ != nullptr; }
  // Releases the file, also when releasing it fails.
  void close() { std::exchange(file_, nullptr)->close(); }

 private:
  // Any other line: one with a NUL, one that crosses the buffer's end, one
  // too long.
  std::string_view read_line_gathering();
  // True when a byte is ready at position_, refilling the buffer if needed.
  bool has_byte();
  bool refill();
  // Reads the file's first block: when its bytes so far could begin a
  // byte-order mark, reads on until they tell. Returns the bytes read.
  std::size_t read_first_block();

  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<char[]> bytes_;           // the block read last
  std::unique_ptr<std::uint64_t[]> marks_;  // where bytes_ may stop a line
  std::size_t count_ = 0;                   // bytes in bytes_, none of them a 26
  std::size_t position_ = 0;                // next byte of bytes_ to deliver
  // Just after the last line end in bytes_ that has a byte after it, or 0:
  // a line that starts before it lies in the buffer with the byte after its
  // CR.
  std::size_t lines_end_ = 0;
  bool file_done_ = false;  // no more bytes are to be read from the file
  bool started_ = false;    // the file's first block has been read
  bool at_end_ = false;
  std::string line_;  // a line that does not lie whole in bytes_
};

}  // namespace novrak
