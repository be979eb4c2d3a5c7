// Which list lines are file entries. A line is an entry when, from the pass's
// start column on, it begins with a file name of 1 to 12 characters in the
// dotted layout ('EDITOR.EXE') or the directory-listing layout
// ('FOO      ZIP'); the name becomes a 12-character NameKey.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/byte_words.h"
#include "scan/name_key.h"

namespace novrak {

struct RecognizedEntry {
  std::string_view cut_line;  // the line from the start column on
  NameKey key;
};

namespace entry_bytes {

inline constexpr std::string_view kExcludedFirstCharacters = "/[]|<>+=;, ?*";

inline constexpr std::array<bool, 256> kExcluded = [] {
  std::array<bool, 256> excluded{};
  for (char c : kExcludedFirstCharacters) excluded[static_cast<unsigned char>(c)] = true;
  return excluded;
}();

}  // namespace entry_bytes

// The line from the start column on, for a line at least that long. A start
// column of 1 or less keeps the whole line.
inline std::string_view cut_line(std::string_view line, std::int16_t start_column) {
  return start_column > 1 ? line.substr(static_cast<std::size_t>(start_column - 1)) : line;
}

// Accepts or rejects a line; no side effects, no allocation. The cut line
// views `line`. A start column of 1 or less examines the line from column 1.
// Inline: it is called for every line read.
inline std::optional<RecognizedEntry> recognize_entry(std::string_view line,
                                                      std::int16_t start_column) {
  // Every return gives back `entry`, so the result is built where the caller
  // keeps it and never copied.
  std::optional<RecognizedEntry> entry;
  if (static_cast<long>(line.size()) < start_column) return entry;
  const std::string_view cut = cut_line(line, start_column);
  if (cut.empty() || entry_bytes::kExcluded[static_cast<unsigned char>(cut.front())]) return entry;

  // The name field is the cut line's first 12 columns, padded with blanks.
  // Masks of its columns (bit 0 for column 1) tell where the blanks, the
  // dots and the lower-case letters stand.
  const std::size_t length = std::min(cut.size(), kNameKeyLength);
  char padded[16];
  const char* field = cut.data();
  if (cut.size() < sizeof padded) {
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, cut.data(), length);
    field = padded;
  }
  unsigned blanks = 0;
  unsigned dots = 0;
  unsigned lower_case = 0;
#if defined(__SSE2__)
  // Sixteen bytes at once; only the first twelve lanes count.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
  constexpr unsigned kFieldLanes = (1u << kNameKeyLength) - 1;
  const auto lanes = [&](__m128i matches) {
    return static_cast<unsigned>(_mm_movemask_epi8(matches)) & kFieldLanes;
  };
  blanks = lanes(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
  dots = lanes(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')));
  lower_case = lanes(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)),
                                   _mm_cmplt_epi8(bytes, _mm_set1_epi8('z' + 1))));
#else
  for (std::size_t i = 0; i < kNameKeyLength; ++i) {
    const char c = field[i];
    blanks |= unsigned{c == ' '} << i;
    dots |= unsigned{c == '.'} << i;
    lower_case |= unsigned{c >= 'a' && c <= 'z'} << i;
  }
#endif
  // 1-based columns of the first blank and the first dot, 0 for none.
  const unsigned blank = blanks ? static_cast<unsigned>(__builtin_ctz(blanks)) + 1 : 0;
  const unsigned dot = dots ? static_cast<unsigned>(__builtin_ctz(dots)) + 1 : 0;

  // The first word must end (at a blank or the line's end) by column 13.
  if (blank == 0 && cut.size() > kNameKeyLength && cut[kNameKeyLength] != ' ') return entry;

  std::uint64_t low = load_bytes<std::uint64_t>(field);
  std::uint32_t high = load_bytes<std::uint32_t>(field + 8);
  if (dot == 0) {
    // Directory-listing layout: base name in columns 1 to blank-1, extension
    // in columns 10 to 12; what stands between is dropped.
    if (blank == 0 || blank > 9) return entry;
    constexpr unsigned kExtensionColumns = 0b1110'0000'0000;
    if (lower_case & (((1u << (blank - 1)) - 1) | kExtensionColumns)) return entry;
    // Built in two words: the base name, then the dot and the extension at
    // its end, blanks after them.
    constexpr std::uint64_t kBlanks = 0x2020202020202020;
    const unsigned shift = 8 * (blank - 1);  // 8 to 64 bits of base name
    const std::uint64_t base = shift == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << shift) - 1;
    const std::uint64_t tail = '.' | std::uint64_t{high >> 8} << 8;  // four bytes
    low = (low & base) | (kBlanks & ~base);
    high = static_cast<std::uint32_t>(kBlanks);
    if (shift < 64) low = (low & ~(std::uint64_t{0xFFFFFFFF} << shift)) | tail << shift;
    if (shift > 32) {
      const unsigned spill = 64 - shift;
      high = static_cast<std::uint32_t>((high & ~(std::uint64_t{0xFFFFFFFF} >> spill)) |
                                        tail >> spill);
    }
  } else {
    // A 12-character dotted name needs its dot within the first 9 columns.
    if (blank == 0 && dot > 9) return entry;
    // Any other dotted name stands as written, so a dotted name and the
    // same name in a directory listing give the same key.
    if (lower_case) return entry;
  }
  entry.emplace();
  entry->cut_line = cut;
  store_bytes(entry->key.bytes.data(), low);
  store_bytes(entry->key.bytes.data() + 8, high);
  return entry;
}

}  // namespace novrak
