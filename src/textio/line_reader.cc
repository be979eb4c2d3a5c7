#include "textio/line_reader.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "failure/failure.h"

namespace novrak {
namespace {

// The host is asked for this many bytes at a time.
constexpr std::size_t kReadSize = 64 * 1024;
// The longest line delivered; one more character fails with 5.
constexpr std::size_t kMaxLine = 32766;

constexpr char kNul = 0;
constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kCtrlZ = 26;

// The bytes that stop the scan over ordinary line bytes.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> stops{};
  stops[static_cast<unsigned char>(kNul)] = true;
  stops[static_cast<unsigned char>(kLf)] = true;
  stops[static_cast<unsigned char>(kCr)] = true;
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

}  // namespace

LineReader::LineReader(std::unique_ptr<ReadableFile> file)
    : file_(std::move(file)), buffer_(std::make_unique<char[]>(kReadSize)) {
  line_.reserve(kMaxLine);
}

bool LineReader::has_byte() {
  if (position_ < count_) return true;
  if (!at_end_ && !refill()) at_end_ = true;
  return !at_end_;
}

bool LineReader::refill() {
  if (file_done_) return false;
  count_ = file_->read(buffer_.get(), kReadSize);
  position_ = 0;
  if (count_ == 0) {
    file_done_ = true;
    return false;
  }
  // The file ends at its first Ctrl-Z: the bytes from there on are never
  // delivered and nothing more is read.
  if (const void* ctrl_z = std::memchr(buffer_.get(), kCtrlZ, count_)) {
    count_ = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - buffer_.get());
    file_done_ = true;
  }
  return count_ > 0;
}

void LineReader::gather(std::size_t from, std::size_t to) {
  line_.append(buffer_.get() + from, to - from);
}

bool LineReader::end_of_file() { return !has_byte(); }

std::string_view LineReader::read_line() {
  // Most lines lie whole in the buffer and end with CR LF: deliver them
  // straight from it.
  if (position_ < count_) {
    const char* bytes = buffer_.get();
    const std::size_t stop = find_stop(bytes, position_, count_);
    if (stop + 1 < count_ && bytes[stop] == kCr && stop - position_ <= kMaxLine) {
      const std::size_t start = position_;
      position_ = stop + (bytes[stop + 1] == kLf ? 2 : 1);
      return std::string_view(bytes + start, stop - start);
    }
  }
  if (!has_byte()) raise_failure(FailureCode::kInputPastEndOfFile);
  line_.clear();
  // The line lies in buffer_ from `start` until a NUL or a refill makes it
  // gather into line_.
  bool gathering = false;
  bool after_lf = false;
  std::size_t start = position_;
  for (;;) {
    const char* bytes = buffer_.get();
    const std::size_t i = find_stop(bytes, position_, count_);
    if (i > position_) after_lf = false;
    if (line_.size() + (i - start) > kMaxLine) raise_failure(FailureCode::kIllegalFunctionCall);

    if (i == count_) {
      gather(start, i);
      gathering = true;
      position_ = i;
      if (!has_byte()) return line_;
      start = position_;
      continue;
    }
    position_ = i + 1;
    const char c = bytes[i];
    if (c == kLf) {
      after_lf = true;
    } else if (c == kCr && after_lf) {
      after_lf = false;
    } else if (c == kNul) {
      gather(start, i);
      gathering = true;
      after_lf = false;
      start = position_;
    } else {
      // A CR that ends the line; an LF right after it goes with it.
      if (position_ == count_) {
        gather(start, i);
        if (has_byte() && buffer_[position_] == kLf) ++position_;
        return line_;
      }
      if (buffer_[position_] == kLf) ++position_;
      if (!gathering) return std::string_view(bytes + start, i - start);
      gather(start, i);
      return line_;
    }
  }
}

}  // namespace novrak
