#include "scan/entry_recognition.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace novrak {
namespace {

constexpr std::string_view kExcludedFirstCharacters = "/[]|<>+=;, ?*";

constexpr std::array<bool, 256> kExcluded = [] {
  std::array<bool, 256> excluded{};
  for (char c : kExcludedFirstCharacters) excluded[static_cast<unsigned char>(c)] = true;
  return excluded;
}();

}  // namespace

std::optional<RecognizedEntry> recognize_entry(std::string_view line, std::int16_t start_column) {
  if (static_cast<long>(line.size()) < start_column) return std::nullopt;
  std::string_view cut = line;
  if (start_column > 1) cut.remove_prefix(static_cast<std::size_t>(start_column - 1));
  if (cut.empty() || kExcluded[static_cast<unsigned char>(cut.front())]) return std::nullopt;

  // The name field is the cut line's first 12 columns, padded with blanks.
  // Masks of its columns (bit 0 for column 1) tell where the blanks, the
  // dots and the lower-case letters stand.
  const std::size_t length = std::min(cut.size(), kNameKeyLength);
  NameKey field;
  unsigned blanks = 0;
  unsigned dots = 0;
  unsigned lower_case = 0;
#if defined(__SSE2__)
  // Sixteen bytes at once: straight from the line when it is long enough,
  // else from a blank-padded copy; only the first twelve lanes count.
  alignas(16) char padded[16];
  const char* source = cut.data();
  if (cut.size() < sizeof padded) {
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, cut.data(), length);
    source = padded;
  }
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
  constexpr unsigned kFieldLanes = (1u << kNameKeyLength) - 1;
  const auto lanes = [&](__m128i matches) {
    return static_cast<unsigned>(_mm_movemask_epi8(matches)) & kFieldLanes;
  };
  blanks = lanes(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
  dots = lanes(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')));
  lower_case = lanes(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)),
                                   _mm_cmplt_epi8(bytes, _mm_set1_epi8('z' + 1))));
  std::memcpy(field.bytes.data(), source, kNameKeyLength);
#else
  field.bytes.fill(' ');
  std::memcpy(field.bytes.data(), cut.data(), length);
  for (std::size_t i = 0; i < kNameKeyLength; ++i) {
    const char c = field.bytes[i];
    blanks |= unsigned{c == ' '} << i;
    dots |= unsigned{c == '.'} << i;
    lower_case |= unsigned{c >= 'a' && c <= 'z'} << i;
  }
#endif
  // 1-based columns of the first blank and the first dot, 0 for none.
  const unsigned blank = blanks ? static_cast<unsigned>(__builtin_ctz(blanks)) + 1 : 0;
  const unsigned dot = dots ? static_cast<unsigned>(__builtin_ctz(dots)) + 1 : 0;

  // The first word must end (at a blank or the line's end) by column 13.
  if (blank == 0 && cut.size() > kNameKeyLength && cut[kNameKeyLength] != ' ') {
    return std::nullopt;
  }

  if (dot == 0) {
    // Directory-listing layout: base name in columns 1 to blank-1, extension
    // in columns 10 to 12; what stands between is dropped.
    if (blank == 0 || blank > 9) return std::nullopt;
    constexpr unsigned kExtensionColumns = 0b1110'0000'0000;
    if (lower_case & (((1u << (blank - 1)) - 1) | kExtensionColumns)) return std::nullopt;
    // Room for the blanks written after the extension wherever it lands.
    char converted[kNameKeyLength + 8];
    std::memcpy(converted, field.bytes.data(), 8);
    converted[blank - 1] = '.';
    std::memcpy(converted + blank, field.bytes.data() + 9, 3);
    std::memset(converted + blank + 3, ' ', 8);
    std::memcpy(field.bytes.data(), converted, kNameKeyLength);
    return RecognizedEntry{cut, field};
  }
  // A 12-character dotted name needs its dot within the first 9 columns.
  if (blank == 0 && dot > 9) return std::nullopt;
  // Any other dotted name stands as written, so a dotted name and the same
  // name in a directory listing give the same key.
  if (lower_case) return std::nullopt;
  return RecognizedEntry{cut, field};
}

}  // namespace novrak
