// Marks, one bit per byte, where a block of text holds a byte that stops the
// reading of a line: NUL, LF or CR. The block is marked once, with the widest
// vector instructions the processor has, so that the reader finds each
// line's end with a bit scan. Marking also finds the block's first Ctrl-Z,
// where the text ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace novrak {

// The words that hold the marks of `count` bytes and the mark after them.
constexpr std::size_t stop_mark_words(std::size_t count) { return count / 64 + 1; }

// The marks of bytes[0, end) go to `words`, bit i % 64 of words[i / 64] for
// byte i, where `end` is the position of the first byte 26 or `count` if
// there is none; bit `end` is set as well, so that a search for the next mark
// stops there at the latest. Returns `end`. Bits after it are undefined.
using StopMarker = std::size_t (*)(const char* bytes, std::size_t count, std::uint64_t* words);

// The position of the first mark at or after `from`, which must not lie
// after the end mark.
inline std::size_t next_mark(const std::uint64_t* words, std::size_t from) {
  std::size_t index = from / 64;
  std::uint64_t bits = words[index] & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) bits = words[++index];
  return index * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
}

// The marker for this processor.
std::size_t mark_stops(const char* bytes, std::size_t count, std::uint64_t* words);

// Every marker the processor can run, the one mark_stops uses among them;
// for tests that hold them all to the same result.
struct NamedStopMarker {
  const char* name;
  StopMarker mark;
};
std::vector<NamedStopMarker> usable_stop_markers();

}  // namespace novrak
