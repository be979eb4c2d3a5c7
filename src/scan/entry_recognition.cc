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
  // Note where its first blank and first dot stand (1-based, 0 for none) and
  // whether it holds a lower-case letter.
  const std::size_t length = std::min(cut.size(), kNameKeyLength);
  NameKey field;
  std::size_t blank;
  std::size_t dot;
  bool lower_case;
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
  const auto first = [](unsigned mask) -> std::size_t {
    return mask ? static_cast<std::size_t>(__builtin_ctz(mask)) + 1 : 0;
  };
  blank = first(lanes(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  dot = first(lanes(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  lower_case = lanes(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)),
                                   _mm_cmplt_epi8(bytes, _mm_set1_epi8('z' + 1)))) != 0;
  std::memcpy(field.bytes.data(), source, kNameKeyLength);
#else
  field.bytes.fill(' ');
  std::memcpy(field.bytes.data(), cut.data(), length);
  blank = 0;
  dot = 0;
  lower_case = false;
  for (std::size_t i = 0; i < kNameKeyLength; ++i) {
    const char c = field.bytes[i];
    if (c == ' ' && blank == 0) blank = i + 1;
    if (c == '.' && dot == 0) dot = i + 1;
    lower_case |= (c >= 'a' && c <= 'z');
  }
#endif
  // The first word must end (at a blank or the line's end) by column 13.
  if (blank == 0 && cut.size() > kNameKeyLength && cut[kNameKeyLength] != ' ') {
    return std::nullopt;
  }

  if (dot == 0) {
    // Directory-listing layout: base name in columns 1 to blank-1, extension
    // in columns 10 to 12; what stands between is dropped.
    if (blank == 0 || blank > 9) return std::nullopt;
    NameKey converted;
    converted.bytes.fill(' ');
    auto out = std::copy_n(field.bytes.begin(), blank - 1, converted.bytes.begin());
    *out++ = '.';
    std::copy_n(field.bytes.begin() + 9, 3, out);
    lower_case = std::any_of(converted.bytes.begin(), converted.bytes.end(),
                             [](char c) { return c >= 'a' && c <= 'z'; });
    field = converted;
  } else if (blank == 0 && dot > 9) {
    // A 12-character dotted name needs its dot within the first 9 columns.
    return std::nullopt;
  }
  // Any other dotted name stands as written, so a dotted name and the same
  // name in a directory listing give the same key.

  if (lower_case) return std::nullopt;
  return RecognizedEntry{cut, field};
}

}  // namespace novrak
