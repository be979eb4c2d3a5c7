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

// The first characters an entry may have.
inline constexpr std::array<bool, 256> kMayStartEntry = [] {
  std::array<bool, 256> may_start{};
  for (std::size_t c = 0; c < may_start.size(); ++c) may_start[c] = !kExcluded[c];
  return may_start;
}();

}  // namespace entry_bytes

// The line from the start column on, for a line at least that long. A start
// column of 1 or less keeps the whole line.
inline std::string_view cut_line(std::string_view line, std::int16_t start_column) {
  return start_column > 1 ? line.substr(static_cast<std::size_t>(start_column - 1)) : line;
}

// Accepts or rejects a line; no side effects, no allocation. The cut line
// views `line`. A start column of 1 or less examines the line from column 1.
// Inline: it is called for every line read. After the first character the
// tests are combined without branches, so that the mix of layouts and other
// lines in a list costs one branch per line that cannot be predicted, not
// one per test.
inline std::optional<RecognizedEntry> recognize_entry(std::string_view line,
                                                      std::int16_t start_column) {
  // Every return gives back `entry`, so the result is built where the caller
  // keeps it and never copied.
  std::optional<RecognizedEntry> entry;
  if (static_cast<long>(line.size()) < start_column) return entry;
  const std::string_view cut = cut_line(line, start_column);
  if (cut.empty() || entry_bytes::kExcluded[static_cast<unsigned char>(cut.front())]) return entry;

  // The name field is the cut line's first 12 columns, padded with blanks,
  // and column 13 after them. Masks of its columns (bit 0 for column 1) tell
  // where the blanks, the dots and the lower-case letters stand.
  char padded[16];
  const char* field = cut.data();
  if (cut.size() < sizeof padded) {
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, cut.data(), cut.size());
    field = padded;
  }
  unsigned blanks = 0;
  unsigned dots = 0;
  unsigned lower_case = 0;
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
  const auto lanes = [](__m128i matches) {
    return static_cast<unsigned>(_mm_movemask_epi8(matches));
  };
  blanks = lanes(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
  dots = lanes(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')));
  lower_case = lanes(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)),
                                   _mm_cmplt_epi8(bytes, _mm_set1_epi8('z' + 1))));
#else
  for (std::size_t i = 0; i < sizeof padded; ++i) {
    const char c = field[i];
    blanks |= unsigned{c == ' '} << i;
    dots |= unsigned{c == '.'} << i;
    lower_case |= unsigned{c >= 'a' && c <= 'z'} << i;
  }
#endif
  constexpr unsigned kNameColumns = (1u << kNameKeyLength) - 1;
  constexpr unsigned kNone = 1u << kNameKeyLength;
  constexpr unsigned kExtensionColumns = 0b1110'0000'0000;
  // 0-based columns of the first blank and the first dot, 12 for none.
  const unsigned blank = static_cast<unsigned>(__builtin_ctz((blanks & kNameColumns) | kNone));
  const unsigned dot = static_cast<unsigned>(__builtin_ctz((dots & kNameColumns) | kNone));
  lower_case &= kNameColumns;

  // The first word must end, at a blank or the line's end, by column 13.
  bool accepted = (blanks & (kNameColumns | kNone)) != 0;
  // Directory-listing layout: base name in columns 1 to 9 up to its first
  // blank, extension in columns 10 to 12, all upper case. Dotted layout: a
  // 12-character name has its dot within the first 9 columns, and no letter
  // is lower case.
  const bool dotless = dot == kNameKeyLength;
  const unsigned base_columns = (1u << blank) - 1;
  accepted &= dotless ? (blank <= 8) & ((lower_case & (base_columns | kExtensionColumns)) == 0)
                      : ((blank < kNameKeyLength) | (dot <= 8)) & (lower_case == 0);
  if (!accepted) return entry;

  // A dotted name stands as written. A listed one keeps its base name of 1
  // to 8 characters and then takes the dot, the extension and blanks; the
  // shifts stay within 1 to 64 bits, so no branch is needed for them.
  const std::uint64_t written_low = load_bytes<std::uint64_t>(field);
  const std::uint32_t written_high = load_bytes<std::uint32_t>(field + 8);
  constexpr std::uint64_t kBlanks = 0x2020202020202020;
  const std::uint64_t tail = '.' | std::uint64_t{written_high >> 8} << 8 | (kBlanks << 32);
  const unsigned base_bits = 8 * std::clamp(blank, 1u, 8u);
  const std::uint64_t base = ~std::uint64_t{0} >> (64 - base_bits);
  const std::uint64_t listed_low = (written_low & base) | (tail << (base_bits - 1)) << 1;
  const std::uint32_t listed_high =
      static_cast<std::uint32_t>(tail >> (64 - base_bits) | (kBlanks << (base_bits - 1)) << 1);
  const std::uint64_t key_low = dotless ? listed_low : written_low;
  const std::uint32_t key_high = dotless ? listed_high : written_high;
  entry.emplace();
  entry->cut_line = cut;
  store_bytes(entry->key.bytes.data(), key_low);
  store_bytes(entry->key.bytes.data() + 8, key_high);
  return entry;
}

}  // namespace novrak
