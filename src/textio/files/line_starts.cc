#include "textio/files/line_starts.h"

#include <bit>
#include <cstring>

#include "textio/line_rules.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace novrak {
namespace {

using line_rules::kCr;
using line_rules::kCtrlZ;
using line_rules::kLf;
using line_rules::kNul;

// Appends a start after every byte whose bit is set in `ends` (bit i for
// bytes[at + i]), kBitsPerByte bits to a byte. The first two are written
// whatever their number (the array has room for four), so that the usual
// chunk, with up to two line ends, costs no branch that depends on it; more
// would lengthen the chain of bit clears that every chunk waits on.
template <int kBitsPerByte, typename Word>
inline std::size_t append_starts(Word ends, std::size_t at, std::uint32_t* starts,
                                 std::size_t count) {
  const auto start_of = [&](Word bits) {
    return static_cast<std::uint32_t>(
        at +
        static_cast<std::size_t>(std::countr_zero(bits | (Word{1} << (sizeof(Word) * 8 - 1)))) /
            kBitsPerByte +
        1);
  };
  const int found = std::popcount(ends);
  std::uint32_t* out = starts + count;
  for (int i = 0; i < 2; ++i) {
    out[i] = start_of(ends);
    ends &= ends - 1;
  }
  for (int i = 2; i < found; ++i) {
    out[i] = start_of(ends);
    ends &= ends - 1;
  }
  return count + static_cast<std::size_t>(found);
}

// The byte by byte form, for the last bytes of a stretch; a CR at `size - 1`
// has an unknown next byte and ends nothing.
LineStartsFound finish_bytewise(const char* bytes, std::size_t from, std::size_t size,
                                std::uint32_t* starts, std::size_t count) {
  for (std::size_t i = from; i < size; ++i) {
    const char byte = bytes[i];
    if (byte == kNul || byte == kCtrlZ) return {count, true};
    if (byte == kLf || (byte == kCr && i + 1 < size && bytes[i + 1] != kLf)) {
      starts[count++] = static_cast<std::uint32_t>(i + 1);
    }
  }
  return {count, false};
}

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;

// The top bit of every byte of `word` that equals `byte`, and no other bit:
// exact, unlike the usual has-zero test, which may mark a byte after a match.
inline std::uint64_t bytes_equal(std::uint64_t word, char byte) {
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

inline std::uint64_t load_word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

}  // namespace

LineStartsFound find_line_starts_portable(const char* bytes, std::size_t size,
                                          std::uint32_t* starts) {
  std::size_t count = 0;
  std::size_t at = 0;
  // The byte after each word is looked at too, so a word is taken whole only
  // when one follows it.
  for (; at + 8 < size; at += 8) {
    const std::uint64_t word = load_word(bytes + at);
    if ((bytes_equal(word, kNul) | bytes_equal(word, kCtrlZ)) != 0) return {count, true};
    const std::uint64_t lf = bytes_equal(word, kLf);
    const std::uint64_t lf_next = (lf >> 8) | (std::uint64_t{bytes[at + 8] == kLf} << 63);
    count = append_starts<8>(lf | (bytes_equal(word, kCr) & ~lf_next), at, starts, count);
  }
  return finish_bytewise(bytes, at, size, starts, count);
}

#if defined(__x86_64__)
namespace {

#define NOVRAK_AVX2 __attribute__((target("avx2,bmi")))

// 64 bytes at a time, as two halves of 32.
NOVRAK_AVX2 LineStartsFound find_line_starts_avx2(const char* bytes, std::size_t size,
                                                  std::uint32_t* starts) {
  const __m256i lf_bytes = _mm256_set1_epi8(kLf);
  const __m256i cr_bytes = _mm256_set1_epi8(kCr);
  const __m256i nul_bytes = _mm256_setzero_si256();
  const __m256i ctrl_z_bytes = _mm256_set1_epi8(kCtrlZ);
  const auto mask_of = [](__m256i matches) __attribute__((target("avx2"))) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(matches));
  };
  std::size_t count = 0;
  std::size_t at = 0;
  for (; at + 64 < size; at += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 32));
    const __m256i stops = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(low, nul_bytes), _mm256_cmpeq_epi8(low, ctrl_z_bytes)),
        _mm256_or_si256(_mm256_cmpeq_epi8(high, nul_bytes), _mm256_cmpeq_epi8(high, ctrl_z_bytes)));
    if (!_mm256_testz_si256(stops, stops)) return {count, true};
    const std::uint64_t lf = mask_of(_mm256_cmpeq_epi8(low, lf_bytes)) |
                             std::uint64_t{mask_of(_mm256_cmpeq_epi8(high, lf_bytes))} << 32;
    const std::uint64_t cr = mask_of(_mm256_cmpeq_epi8(low, cr_bytes)) |
                             std::uint64_t{mask_of(_mm256_cmpeq_epi8(high, cr_bytes))} << 32;
    const std::uint64_t lf_next = (lf >> 1) | (std::uint64_t{bytes[at + 64] == kLf} << 63);
    count = append_starts<1>(lf | (cr & ~lf_next), at, starts, count);
  }
  return finish_bytewise(bytes, at, size, starts, count);
}

}  // namespace
#endif

std::vector<NamedLineStartKernel> usable_line_start_kernels() {
  std::vector<NamedLineStartKernel> kernels{{"portable", find_line_starts_portable}};
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")) {
    kernels.push_back({"avx2", find_line_starts_avx2});
  }
#endif
  return kernels;
}

LineStartKernel chosen_line_start_kernel() {
  static const LineStartKernel kernel = usable_line_start_kernels().back().kernel;
  return kernel;
}

}  // namespace novrak
