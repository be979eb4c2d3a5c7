// Bytes read and written as one unsigned integer, the first byte lowest,
// whatever the machine's byte order: one load or store instead of several,
// and no stall when bytes written one by one are read back as a whole.
#pragma once

#include <bit>
#include <cstring>

namespace novrak {

template <typename Word>
Word reversed_if_big_endian(Word word) {
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof(Word) == 8) return __builtin_bswap64(word);
    if constexpr (sizeof(Word) == 4) return __builtin_bswap32(word);
  }
  return word;
}

template <typename Word>
Word load_bytes(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return reversed_if_big_endian(word);
}

template <typename Word>
void store_bytes(char* bytes, Word word) {
  word = reversed_if_big_endian(word);
  std::memcpy(bytes, &word, sizeof word);
}

}  // namespace novrak
