// Reads the lines of a text file: CR (with one LF after it) ends a line, an
// LF and the CR right after a run of LFs stay in the line, NUL bytes are
// dropped, and the file ends at its end or at its first byte 26 (Ctrl-Z),
// after which nothing is read. A byte looked at and left is never read twice.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "textio/file_system.h"

namespace novrak {
namespace line_bytes {

// The longest line delivered; one more character fails with 5.
constexpr std::size_t kMaxLine = 32766;
constexpr char kCr = 13;

}  // namespace line_bytes

class LineReader {
 public:
  explicit LineReader(std::unique_ptr<ReadableFile> file);

  // True when no byte is left before the end of the file; may read from the
  // file to find out (and fail as a read does).
  bool end_of_file() { return position_ >= count_ && !has_byte(); }
  // The next line without its line end. The view stays valid until the next
  // call. Fails with 62 at the end of the file, 5 for a line of 32,767
  // characters or more.
  std::string_view read_line() {
    // Most lines lie whole in the buffer and end with CR LF: deliver them
    // straight from it; any other goes the long way.
    if (position_ < count_) {
      const char* bytes = bytes_;
      const std::size_t stop = find_stop(position_);
      // The test for the LF is a branch, not arithmetic on the byte, so that
      // where the next line starts does not wait for the byte to be read.
      if (stop + 1 < count_ && bytes[stop] == line_bytes::kCr && bytes[stop + 1] == '\n' &&
          stop - position_ <= line_bytes::kMaxLine) {
        const std::size_t start = position_;
        position_ = stop + 2;
        return std::string_view(bytes + start, stop - start);
      }
    }
    return read_line_gathering();
  }

  void close() { file_->close(); }

 private:
  // Any other line: one that crosses the buffer's end or holds an LF or NUL.
  std::string_view read_line_gathering();
  // True when a byte is ready at position_, refilling the buffer if needed.
  bool has_byte();
  bool refill();
  void gather(std::size_t from, std::size_t to);

  // The position of the first stop byte (NUL, LF, CR) from `from` on, or
  // count_, found in the block's marks.
  std::size_t find_stop(std::size_t from) const {
    const std::uint64_t* marks = marks_.get();
    std::size_t index = from / 64;
    std::uint64_t bits = marks[index] & (~std::uint64_t{0} << (from % 64));
    // The mark at count_ ends this loop by the last word.
    while (bits == 0) bits = marks[++index];
    return std::min(index * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)), count_);
  }

  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<char[]> scratch_;  // where the file may put what it reads
  std::unique_ptr<std::uint64_t[]> marks_;  // where bytes_ may stop a line
  const char* bytes_ = nullptr;      // the bytes read last
  std::size_t count_ = 0;            // how many, none of them a 26
  std::size_t position_ = 0;         // next byte of bytes_ to deliver
  bool file_done_ = false;           // no more bytes are to be read from the file
  bool at_end_ = false;
  std::string line_;  // a line that does not lie whole in bytes_
};

}  // namespace novrak
