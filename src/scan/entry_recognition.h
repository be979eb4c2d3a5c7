// Which list lines are file entries. A line is an entry when, from the pass's
// start column on, it begins with a file name of 1 to 12 characters in the
// dotted layout ('EDITOR.EXE') or the directory-listing layout
// ('FOO      ZIP'); the name becomes a 12-character NameKey. A tab counts as
// a blank throughout, so a key never holds one.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/byte_words.h"
#include "scan/name_key.h"

namespace novrak {

// Whether names must be upper case, or may be in any case when they have
// the 8.3 shape of one dot with 1 to 8 bytes before it and 1 to 3 after.
enum class NameCase { kUpperOnly, kAnyCase };

namespace entry_bytes {

inline constexpr std::string_view kExcludedFirstCharacters = "/[]|<>+=;, ?*";
inline constexpr char kTab = '\t';

// The bytes that never start an entry under the rules of `name_case`: the
// excluded characters, the tab, and the letters a to z unless names may be in
// any case. A pass over whole blocks may pass over such lines unexamined,
// except that while continuation lines are kept, a line that starts with a
// blank or a tab after a written entry may continue it and must be looked at.
constexpr std::array<bool, 256> never_first(NameCase name_case) {
  std::array<bool, 256> never{};
  for (char c : kExcludedFirstCharacters) never[static_cast<unsigned char>(c)] = true;
  never[static_cast<unsigned char>(kTab)] = true;
  if (name_case == NameCase::kUpperOnly) {
    for (char c = 'a'; c <= 'z'; ++c) never[static_cast<unsigned char>(c)] = true;
  }
  return never;
}

inline constexpr std::array<bool, 256> kNeverFirst[] = {never_first(NameCase::kUpperOnly),
                                                        never_first(NameCase::kAnyCase)};

}  // namespace entry_bytes

// The line from the start column on, for a line at least that long. A start
// column of 1 or less keeps the whole line.
inline std::string_view cut_line(std::string_view line, std::int16_t start_column) {
  return start_column > 1 ? line.substr(static_cast<std::size_t>(start_column - 1)) : line;
}

// Bytes that recognition reads from the start column on, also where the
// line ends before them: those past its end count as blanks, but they must
// be readable (a reader's buffer keeps that much after its last byte).
constexpr std::size_t kEntryReach = 16;

namespace entry_bytes {

// Recognition of the cut line of `size` bytes at `bytes`, with kEntryReach
// bytes readable there; see recognize_entry.
inline bool recognize_cut(const char* bytes, std::size_t size, NameCase name_case, NameKey& key) {
  if (size == 0 || kNeverFirst[static_cast<int>(name_case)][static_cast<unsigned char>(bytes[0])]) {
    return false;
  }

  // The name field is the cut line's first 12 columns, padded with blanks,
  // and column 13 after them, with every tab made a blank. Masks of its
  // columns (bit 0 for column 1) tell where the blanks, the dots and the
  // lower-case letters stand.
  alignas(16) char field[kEntryReach];
  unsigned blanks = 0;
  unsigned dots = 0;
  unsigned lower_case = 0;
#if defined(__SSE2__)
  const __m128i read = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i blank = _mm_set1_epi8(' ');
  __m128i kept = _mm_cmpeq_epi8(read, _mm_set1_epi8(kTab));
  // Tabs become blanks, and so do the columns after the line's end. Most
  // entries are longer than the field: for them the branch, which is
  // predicted, spares the line's length a place on the way to the key.
  if (size < kEntryReach) {
    const __m128i after_end =
        _mm_cmpgt_epi8(_mm_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16),
                       _mm_set1_epi8(static_cast<char>(size)));
    kept = _mm_or_si128(kept, after_end);
  }
  kept = _mm_xor_si128(kept, _mm_set1_epi8(-1));
  const __m128i field_bytes =
      _mm_or_si128(_mm_and_si128(kept, read), _mm_andnot_si128(kept, blank));
  _mm_store_si128(reinterpret_cast<__m128i*>(field), field_bytes);
  const auto lanes = [](__m128i matches) {
    return static_cast<unsigned>(_mm_movemask_epi8(matches));
  };
  blanks = lanes(_mm_cmpeq_epi8(field_bytes, blank));
  dots = lanes(_mm_cmpeq_epi8(field_bytes, _mm_set1_epi8('.')));
  lower_case = lanes(_mm_and_si128(_mm_cmpgt_epi8(field_bytes, _mm_set1_epi8('a' - 1)),
                                   _mm_cmplt_epi8(field_bytes, _mm_set1_epi8('z' + 1))));
#else
  for (std::size_t i = 0; i < sizeof field; ++i) {
    const char c = i >= size || bytes[i] == kTab ? ' ' : bytes[i];
    field[i] = c;
    blanks |= unsigned{c == ' '} << i;
    dots |= unsigned{c == '.'} << i;
    lower_case |= unsigned{c >= 'a' && c <= 'z'} << i;
  }
#endif
  constexpr unsigned kNameColumns = (1u << kNameKeyLength) - 1;
  constexpr unsigned kNone = 1u << kNameKeyLength;
  constexpr unsigned kExtensionColumns = 0b1110'0000'0000;
  // 0-based columns of the first blank and the first dot, 12 for none.
  const unsigned first_blank =
      static_cast<unsigned>(__builtin_ctz((blanks & kNameColumns) | kNone));
  const unsigned dot = static_cast<unsigned>(__builtin_ctz((dots & kNameColumns) | kNone));
  const unsigned name_columns = (1u << first_blank) - 1;  // the name up to its blank
  lower_case &= kNameColumns;

  // The first word must end, at a blank or the line's end, by column 13.
  bool accepted = (blanks & (kNameColumns | kNone)) != 0;
  // Directory-listing layout: base name in columns 1 to 9 up to its first
  // blank, extension in columns 10 to 12. A dot before the first blank: the
  // name ends at that blank, and a name filling all 12 columns has its dot
  // within the first 9. A dot after the first blank: the field stands as
  // written. The key so built must be upper case.
  const bool dotless = dot == kNameKeyLength;
  const bool dotted_name = dot < first_blank;
  const unsigned key_columns = dotless       ? name_columns | kExtensionColumns
                               : dotted_name ? name_columns
                                             : kNameColumns;
  accepted &= dotless ? first_blank <= 8 : (first_blank < kNameKeyLength) | (dot <= 8);
  // With any case allowed, a name of one dot, 1 to 8 bytes before it and 1 to
  // 3 after, may hold lower-case letters; such a name is always dotted.
  const unsigned extension_length = first_blank - dot - 1;
  const bool any_case_name = (name_case == NameCase::kAnyCase) &
                             ((dots & name_columns) == 1u << dot) & (dot >= 1) & (dot <= 8) &
                             (extension_length >= 1) & (extension_length <= 3);
  accepted &= ((lower_case & key_columns) == 0) | any_case_name;
  if (!accepted) return false;

  // A dotted name keeps its columns up to the blank, then blanks. A listed one
  // keeps its base name of 1 to 8 characters and then takes the dot, the
  // extension and blanks; the shifts stay within 1 to 64 bits, so no branch
  // is needed for them.
  const std::uint64_t written_low = load_bytes<std::uint64_t>(field);
  const std::uint32_t written_high = load_bytes<std::uint32_t>(field + 8);
  constexpr std::uint64_t kBlanks = 0x2020202020202020;
  const std::uint64_t tail = '.' | std::uint64_t{written_high >> 8} << 8 | (kBlanks << 32);
  const unsigned base_bits = 8 * std::clamp(first_blank, 1u, 8u);
  const std::uint64_t base = ~std::uint64_t{0} >> (64 - base_bits);
  const std::uint64_t listed_low = (written_low & base) | (tail << (base_bits - 1)) << 1;
  const std::uint32_t listed_high =
      static_cast<std::uint32_t>(tail >> (64 - base_bits) | (kBlanks << (base_bits - 1)) << 1);
  // The name's bytes, blanks after them: 8 to 96 bits kept.
  const unsigned name_bits = 8 * first_blank;
  const std::uint64_t low_kept = ~std::uint64_t{0} >> (64 - std::min(name_bits, 64u));
  const auto high_kept =
      static_cast<std::uint32_t>((std::uint64_t{1} << (std::max(name_bits, 64u) - 64)) - 1);
  const std::uint64_t name_low = (written_low & low_kept) | (kBlanks & ~low_kept);
  const std::uint32_t name_high =
      (written_high & high_kept) | (static_cast<std::uint32_t>(kBlanks) & ~high_kept);
  const std::uint64_t key_low = dotless ? listed_low : dotted_name ? name_low : written_low;
  const std::uint32_t key_high = dotless ? listed_high : dotted_name ? name_high : written_high;
  store_bytes(key.bytes.data(), key_low);
  store_bytes(key.bytes.data() + 8, key_high);
  if (any_case_name) {
    for (char& c : key.bytes) c = static_cast<char>(c - ((c >= 'a') & (c <= 'z')) * 32);
  }
  return true;
}

}  // namespace entry_bytes

// Whether the line is an entry; for an entry sets `key` (and leaves it as it
// was for any other line). No allocation. The entry's text is
// cut_line(line, start_column). A start column of 1 or less examines the
// line from column 1. Reads kEntryReach bytes from the start column on, past
// the line's end too: the caller keeps them readable.
// Inline: it is called for every line read. After the first character the
// tests are combined without branches (but for one on a line shorter than
// the field), so that the mix of layouts and other lines in a list costs one
// branch per line that cannot be predicted, not one per test.
inline bool recognize_entry(std::string_view line, std::int16_t start_column, NameCase name_case,
                            NameKey& key) {
  if (static_cast<long>(line.size()) < start_column) return false;
  const std::string_view cut = cut_line(line, start_column);
  return entry_bytes::recognize_cut(cut.data(), cut.size(), name_case, key);
}

// recognize_entry for a line with nothing readable after it: the first
// kEntryReach bytes from the start column on are copied before they are
// read. For lines that do not lie in a reader's buffer.
inline bool recognize_entry_copied(std::string_view line, std::int16_t start_column,
                                   NameCase name_case, NameKey& key) {
  if (static_cast<long>(line.size()) < start_column) return false;
  const std::string_view cut = cut_line(line, start_column);
  char head[kEntryReach] = {};
  cut.copy(head, kEntryReach);
  return entry_bytes::recognize_cut(head, cut.size(), name_case, key);
}

}  // namespace novrak
