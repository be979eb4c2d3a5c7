#include "textio/files/stop_marks.h"

#include <cstring>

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

bool is_stop(char byte) { return byte == kNul || byte == kLf || byte == kCr; }

// The text ends at the first Ctrl-Z, found by the C library's search; the
// words then take the marks of the bytes before it, `Word64(bytes)` giving
// those of 64 bytes, and the bytes after the last whole word one by one.
template <typename Word64>
__attribute__((always_inline)) inline std::size_t mark_words(const char* bytes, std::size_t count,
                                                             std::uint64_t* words, Word64 word64) {
  const void* ctrl_z = std::memchr(bytes, kCtrlZ, count);
  const std::size_t end =
      ctrl_z != nullptr ? static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - bytes)
                        : count;
  const std::size_t whole = end / 64;
  for (std::size_t index = 0; index < whole; ++index) words[index] = word64(bytes + index * 64);
  std::uint64_t tail = std::uint64_t{1} << (end - whole * 64);
  for (std::size_t i = whole * 64; i < end; ++i) {
    tail |= std::uint64_t{is_stop(bytes[i])} << (i - whole * 64);
  }
  words[whole] = tail;
  return end;
}

// The marks of 64 bytes, one by one.
struct PortableWord {
  std::uint64_t operator()(const char* at) const {
    std::uint64_t stops = 0;
    for (unsigned i = 0; i < 64; ++i) stops |= std::uint64_t{is_stop(at[i])} << i;
    return stops;
  }
};

std::size_t mark_portably(const char* bytes, std::size_t count, std::uint64_t* words) {
  return mark_words(bytes, count, words, PortableWord{});
}

#if defined(NOVRAK_X86_MARKERS)

// The marks of 64 bytes, 16 at a time.
struct Sse2Word {
  __attribute__((target("sse2"))) std::uint64_t operator()(const char* at) const {
    std::uint64_t stops = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
      const auto equal = [&](char byte) __attribute__((target("sse2"))) {
        return _mm_cmpeq_epi8(block, _mm_set1_epi8(byte));
      };
      const __m128i matches = _mm_or_si128(_mm_or_si128(equal(kNul), equal(kLf)), equal(kCr));
      stops |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(matches))}
               << (16 * part);
    }
    return stops;
  }
};

// The marks of 64 bytes, 32 at a time. The three stop bytes have different
// low nibbles (0, A, D): a byte is one of them exactly when it equals the
// table's entry for its low nibble.
struct Avx2Word {
  __attribute__((target("avx2"))) std::uint64_t operator()(const char* at) const {
    // 15 and 0 stand for "none": neither is a byte of the nibble it is in.
    const __m256i table =
        _mm256_setr_epi8(kNul, 15, 15, 15, 15, 15, 15, 15, 15, 15, kLf, 15, 15, kCr, 15, 0,  //
                         kNul, 15, 15, 15, 15, 15, 15, 15, 15, 15, kLf, 15, 15, kCr, 15, 0);
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    std::uint64_t stops = 0;
    for (int part = 0; part < 2; ++part) {
      const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * part));
      const __m256i expected = _mm256_shuffle_epi8(table, _mm256_and_si256(block, low_nibble));
      const __m256i matches = _mm256_cmpeq_epi8(block, expected);
      stops |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(matches))}
               << (32 * part);
    }
    return stops;
  }
};

// The marks of 64 bytes at once.
struct Avx512Word {
  __attribute__((target("avx512bw"))) std::uint64_t operator()(const char* at) const {
    const __m512i block = _mm512_loadu_si512(at);
    const auto equal = [&](char byte) __attribute__((target("avx512bw"))) {
      return _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(byte));
    };
    return equal(kNul) | equal(kLf) | equal(kCr);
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
