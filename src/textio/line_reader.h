// Reads the lines of a text file: CR (with one LF after it) ends a line, an
// LF and the CR right after a run of LFs stay in the line, NUL bytes are
// dropped, and the file ends at its end or at its first byte 26 (Ctrl-Z),
// after which nothing is read. A byte looked at and left is never read twice.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textio/file_system.h"

namespace novrak {
namespace line_bytes {

// The longest line delivered; one more character fails with 5.
constexpr std::size_t kMaxLine = 32766;
constexpr char kCr = 13;

// The bytes that stop the scan over ordinary line bytes: NUL, LF and CR.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> stops{};
  stops[0] = stops[10] = stops[13] = true;
  return stops;
}();

// The position of the first stop byte in bytes[from, to), or `to`. Lines
// average tens of bytes, so the scan takes 32 bytes a step: every stop byte
// is at most 13, and the few other bytes that small (a tab) are sorted out
// one by one.
inline std::size_t find_stop(const char* bytes, std::size_t from, std::size_t to) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i highest_stop = _mm_set1_epi8(kCr);
  const auto candidates = [&](std::size_t at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, highest_stop), block)));
  };
  for (; i + 32 <= to; i += 32) {
    for (unsigned mask = candidates(i) | candidates(i + 16) << 16; mask != 0; mask &= mask - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (kStops[static_cast<unsigned char>(bytes[at])]) return at;
    }
  }
#endif
  while (i < to && !kStops[static_cast<unsigned char>(bytes[i])]) ++i;
  return i;
}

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
    // straight from it.
    if (position_ < count_) {
      const char* bytes = bytes_;
      const std::size_t stop = line_bytes::find_stop(bytes, position_, count_);
      if (stop + 1 < count_ && bytes[stop] == line_bytes::kCr &&
          stop - position_ <= line_bytes::kMaxLine) {
        const std::size_t start = position_;
        position_ = stop + (bytes[stop + 1] == '\n' ? 2 : 1);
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

  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<char[]> scratch_;  // where the file may put what it reads
  const char* bytes_ = nullptr;      // the bytes read last
  std::size_t count_ = 0;            // how many, none of them a 26
  std::size_t position_ = 0;         // next byte of bytes_ to deliver
  bool file_done_ = false;           // no more bytes are to be read from the file
  bool at_end_ = false;
  std::string line_;  // a line that does not lie whole in bytes_
};

}  // namespace novrak
