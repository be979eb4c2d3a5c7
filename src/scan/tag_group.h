// Matching a group of one-byte tags at once: which of kTagGroup tags in a
// row equal a given tag, and which are free. One SSE2 compare each where the
// processor has it, with a plain loop as its twin that gives the same masks.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace novrak {

constexpr std::size_t kTagGroup = 16;
// The tag of a free slot.
constexpr std::uint8_t kFreeTag = 0;

// Bit i stands for tags[i].
struct TagMatches {
  std::uint32_t same;
  std::uint32_t free;
};

// Reads tags[0, kTagGroup).
inline TagMatches match_tags(const std::uint8_t* tags, std::uint8_t tag) {
#if defined(__SSE2__)
  static_assert(kFreeTag == 0);
  const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tags));
  const auto lanes = [](__m128i matches) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(matches));
  };
  return {lanes(_mm_cmpeq_epi8(group, _mm_set1_epi8(static_cast<char>(tag)))),
          lanes(_mm_cmpeq_epi8(group, _mm_setzero_si128()))};
#else
  TagMatches matches{0, 0};
  for (std::size_t i = 0; i < kTagGroup; ++i) {
    matches.same |= std::uint32_t{tags[i] == tag} << i;
    matches.free |= std::uint32_t{tags[i] == kFreeTag} << i;
  }
  return matches;
#endif
}

}  // namespace novrak
