// Reads the lines of a text file: CR (with one LF after it) ends a line, an
// LF and the CR right after a run of LFs stay in the line, NUL bytes are
// dropped, and the file ends at its end or at its first byte 26 (Ctrl-Z),
// after which nothing is read. A byte looked at and left is never read twice.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "textio/file_system.h"

namespace novrak {

class LineReader {
 public:
  explicit LineReader(std::unique_ptr<ReadableFile> file);

  // True when no byte is left before the end of the file; may read from the
  // file to find out (and fail as a read does).
  bool end_of_file();
  // The next line without its line end. The view stays valid until the next
  // call. Fails with 62 at the end of the file, 5 for a line of 32,767
  // characters or more.
  std::string_view read_line();

  void close() { file_->close(); }

 private:
  // True when a byte is ready at position_, refilling the buffer if needed.
  bool has_byte();
  bool refill();
  void gather(std::size_t from, std::size_t to);

  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t count_ = 0;     // valid bytes in buffer_, none of them a 26
  std::size_t position_ = 0;  // next byte of buffer_ to deliver
  bool file_done_ = false;    // no more bytes are to be read from the file
  bool at_end_ = false;
  std::string line_;  // a line that does not lie whole in buffer_
};

}  // namespace novrak
