#include "textio/files/stop_marks.h"

#include "textio/line_rules.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NOVRAK_X86_MARKERS 1
#endif

namespace novrak {
namespace {

using line_rules::kCr;
using line_rules::kCtrlZ;
using line_rules::kLf;
using line_rules::kNul;

// Finishes a block whose first Ctrl-Z stands in the word `index`, with
// `stops` and `ctrl_z` the marks of that word's 64 bytes: the marks after
// the Ctrl-Z give way to the one at it.
std::size_t end_at_ctrl_z(std::uint64_t* words, std::size_t index, std::uint64_t stops,
                          std::uint64_t ctrl_z) {
  const std::uint64_t first = ctrl_z & -ctrl_z;
  words[index] = (stops & (first - 1)) | first;
  return index * 64 + static_cast<std::size_t>(__builtin_ctzll(ctrl_z));
}

// The bytes after the last whole word, one by one.
std::size_t mark_tail(const char* bytes, std::size_t count, std::uint64_t* words,
                      std::size_t index) {
  std::uint64_t stops = 0;
  std::uint64_t ctrl_z = 0;
  const std::size_t start = index * 64;
  for (std::size_t i = start; i < count; ++i) {
    const char byte = bytes[i];
    stops |= std::uint64_t{byte == kNul || byte == kLf || byte == kCr} << (i - start);
    ctrl_z |= std::uint64_t{byte == kCtrlZ} << (i - start);
  }
  if (ctrl_z != 0) return end_at_ctrl_z(words, index, stops, ctrl_z);
  words[index] = stops | std::uint64_t{1} << (count - start);
  return count;
}

// The whole words, `Word64(bytes)` giving the two masks of 64 bytes.
template <typename Word64>
__attribute__((always_inline)) inline std::size_t mark_words(const char* bytes, std::size_t count,
                                                             std::uint64_t* words, Word64 word64) {
  const std::size_t whole = count / 64;
  for (std::size_t index = 0; index < whole; ++index) {
    std::uint64_t stops;
    std::uint64_t ctrl_z;
    word64(bytes + index * 64, stops, ctrl_z);
    if (ctrl_z != 0) return end_at_ctrl_z(words, index, stops, ctrl_z);
    words[index] = stops;
  }
  return mark_tail(bytes, count, words, whole);
}

// The marks of 64 bytes, one by one.
struct PortableWord {
  void operator()(const char* at, std::uint64_t& stops, std::uint64_t& ctrl_z) const {
    stops = 0;
    ctrl_z = 0;
    for (unsigned i = 0; i < 64; ++i) {
      const char byte = at[i];
      stops |= std::uint64_t{byte == kNul || byte == kLf || byte == kCr} << i;
      ctrl_z |= std::uint64_t{byte == kCtrlZ} << i;
    }
  }
};

std::size_t mark_portably(const char* bytes, std::size_t count, std::uint64_t* words) {
  return mark_words(bytes, count, words, PortableWord{});
}

#if defined(NOVRAK_X86_MARKERS)

// The marks of 64 bytes, 16 at a time.
struct Sse2Word {
  __attribute__((target("sse2"))) void operator()(const char* at, std::uint64_t& stops,
                                                  std::uint64_t& ctrl_z) const {
    stops = 0;
    ctrl_z = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
      const auto equal = [&](char byte) __attribute__((target("sse2"))) {
        return _mm_cmpeq_epi8(block, _mm_set1_epi8(byte));
      };
      const auto mask = [](__m128i matches) __attribute__((target("sse2"))) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(matches))};
      };
      const unsigned shift = 16 * static_cast<unsigned>(part);
      stops |= mask(_mm_or_si128(_mm_or_si128(equal(kNul), equal(kLf)), equal(kCr))) << shift;
      ctrl_z |= mask(equal(kCtrlZ)) << shift;
    }
  }
};

// The marks of 64 bytes, 32 at a time.
struct Avx2Word {
  __attribute__((target("avx2"))) void operator()(const char* at, std::uint64_t& stops,
                                                  std::uint64_t& ctrl_z) const {
    stops = 0;
    ctrl_z = 0;
    for (int part = 0; part < 2; ++part) {
      const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * part));
      const auto equal = [&](char byte) __attribute__((target("avx2"))) {
        return _mm256_cmpeq_epi8(block, _mm256_set1_epi8(byte));
      };
      const auto mask = [](__m256i matches) __attribute__((target("avx2"))) {
        return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(matches))};
      };
      const unsigned shift = 32 * static_cast<unsigned>(part);
      stops |= mask(_mm256_or_si256(_mm256_or_si256(equal(kNul), equal(kLf)), equal(kCr))) << shift;
      ctrl_z |= mask(equal(kCtrlZ)) << shift;
    }
  }
};

// The marks of 64 bytes at once.
struct Avx512Word {
  __attribute__((target("avx512bw"))) void operator()(const char* at, std::uint64_t& stops,
                                                      std::uint64_t& ctrl_z) const {
    const __m512i block = _mm512_loadu_si512(at);
    const auto equal = [&](char byte) __attribute__((target("avx512bw"))) {
      return _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(byte));
    };
    stops = equal(kNul) | equal(kLf) | equal(kCr);
    ctrl_z = equal(kCtrlZ);
  }
};

__attribute__((target("sse2"))) std::size_t mark_sse2(const char* bytes, std::size_t count,
                                                      std::uint64_t* words) {
  return mark_words(bytes, count, words, Sse2Word{});
}

// The wide markers clear the vector registers' upper halves before they
// return, so that the caller's 16-byte instructions do not pay for them.
__attribute__((target("avx2"))) std::size_t mark_avx2(const char* bytes, std::size_t count,
                                                      std::uint64_t* words) {
  const std::size_t end = mark_words(bytes, count, words, Avx2Word{});
  _mm256_zeroupper();
  return end;
}

__attribute__((target("avx512bw"))) std::size_t mark_avx512(const char* bytes, std::size_t count,
                                                            std::uint64_t* words) {
  const std::size_t end = mark_words(bytes, count, words, Avx512Word{});
  _mm256_zeroupper();
  return end;
}

#endif

}  // namespace

std::vector<NamedStopMarker> usable_stop_markers() {
  std::vector<NamedStopMarker> markers{{"portable", mark_portably}};
#if defined(NOVRAK_X86_MARKERS)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) markers.push_back({"sse2", mark_sse2});
  if (__builtin_cpu_supports("avx2")) markers.push_back({"avx2", mark_avx2});
  if (__builtin_cpu_supports("avx512bw")) markers.push_back({"avx512bw", mark_avx512});
#endif
  return markers;
}

std::size_t mark_stops(const char* bytes, std::size_t count, std::uint64_t* words) {
  // The widest marker is the last one.
  static const StopMarker marker = usable_stop_markers().back().mark;
  return marker(bytes, count, words);
}

}  // namespace novrak
