#include "textio/files/block_pass.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "textio/line_rules.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define NOVRAK_X86_PASSES 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace novrak {
namespace {

using line_rules::kCr;
using line_rules::kLf;
using line_rules::kMaxLine;
using line_rules::kNul;

constexpr std::size_t kChunk = 64;

// What a chunk of 64 bytes holds, bit i for byte i: where lines start, which
// of them are candidates by the byte at the column, and the NULs.
struct ChunkMasks {
  std::uint64_t starts;
  std::uint64_t candidates;
  std::uint64_t nuls;
};

std::uint64_t below(std::uint64_t bit) { return bit - 1; }
std::uint64_t lowest(std::uint64_t bits) { return bits & (std::uint64_t{0} - bits); }

// The pass itself, over the chunks from `from` on, which `chunk(at)` takes
// one after the other; `chunk.long_enough(line)` tells whether a line holds
// no line end before the column (and, beyond the bulk columns, whether its
// byte there passes).
template <typename Chunk>
__attribute__((always_inline)) inline PassedLines pass_with(Chunk& chunk, std::size_t from,
                                                            std::size_t end, std::size_t shift,
                                                            std::uint32_t* starts,
                                                            LineStarts* line_starts) {
  std::size_t lines = 0;
  std::size_t listed = 0;
  std::size_t stop = end;
  // Chunks in a row without a line start: only after many of them can a
  // line be too long, and only then is it looked at.
  std::size_t quiet = 0;
  std::size_t quiet_since = from;  // the last line start before them
  constexpr std::size_t kQuietBeforeLook = kMaxLine / kChunk - 1;

  // Lists the candidates of the chunk at `at`, two of them without a branch.
  const auto list = [&](std::uint64_t candidates, std::size_t at) {
    const int count = std::popcount(candidates);
    // A slot past the count may hold anything: without a bit scan that takes
    // 0 (BMI's), the top bit spares the compiled code a branch for none.
    constexpr std::uint64_t kGuard = Chunk::kScansZero ? 0 : std::uint64_t{1} << 63;
    starts[listed] = static_cast<std::uint32_t>(at + std::countr_zero(candidates | kGuard));
    candidates &= candidates - 1;
    starts[listed + 1] = static_cast<std::uint32_t>(at + std::countr_zero(candidates | kGuard));
    if (count > 2) [[unlikely]] {
      candidates &= candidates - 1;
      for (std::size_t i = listed + 2; candidates != 0; ++i, candidates &= candidates - 1) {
        starts[i] = static_cast<std::uint32_t>(at + std::countr_zero(candidates));
      }
    }
    listed += static_cast<std::size_t>(count);
  };
  // The last line start in the chunks up to the one at `at`.
  const auto last_start_up_to = [&](std::size_t at) {
    std::size_t record = (at - from) / kChunk;
    while (line_starts[record].bits == 0) --record;
    return from + record * kChunk + 63 -
           static_cast<std::size_t>(std::countl_zero(line_starts[record].bits));
  };
  // Ends the pass at the line started last, at `last_start`, which was
  // counted and may have been listed.
  const auto stop_before = [&](std::size_t last_start) {
    stop = last_start;
    --lines;
    if (listed > 0 && starts[listed - 1] == last_start) --listed;
  };
  LineStarts* record = line_starts;
  // Takes the chunk at `at`, of which the bytes of `inside` belong to the
  // stretch; false when the pass stops in it or before it.
  const auto take = [&](std::size_t at, std::uint64_t inside) __attribute__((always_inline)) {
    ChunkMasks masks = chunk(at);
    masks.starts &= inside;
    *record++ = {masks.starts, lines};

    // The line started last may be too long for the pass only when it began
    // a line's length before this chunk.
    if (quiet >= kQuietBeforeLook) [[unlikely]] {
      if (quiet == kQuietBeforeLook) quiet_since = last_start_up_to(at - kChunk);
      const std::size_t next_start =
          masks.starts != 0 ? at + std::countr_zero(masks.starts) : std::min(at + kChunk, end);
      if (next_start - quiet_since > kMaxLine + 1) {
        stop_before(quiet_since);
        return false;
      }
    }
    if (const std::uint64_t nuls = masks.nuls & inside; nuls != 0) [[unlikely]] {
      // The pass ends at the start of the NUL's line.
      const std::uint64_t up_to_nul = masks.starts & ((lowest(nuls) << 1) - 1);
      if (up_to_nul == 0) {
        stop_before(last_start_up_to(at - kChunk));
        return false;
      }
      stop = at + 63 - static_cast<std::size_t>(std::countl_zero(up_to_nul));
      const std::uint64_t before_stop = below(std::uint64_t{1} << (stop - at));
      list(masks.candidates & masks.starts & before_stop, at);
      lines += static_cast<std::size_t>(std::popcount(masks.starts & before_stop));
      return false;
    }
    list(masks.candidates & masks.starts, at);
    lines += static_cast<std::size_t>(std::popcount(masks.starts));
    // Without a branch: chunks with and without a line start come mixed.
    quiet = (quiet + 1) & (std::size_t{0} - (masks.starts == 0));
    if (listed > kPassCandidates - kChunk) [[unlikely]] {
      if (const std::size_t last_start = last_start_up_to(at); last_start != from) {
        stop_before(last_start);
        return false;
      }
    }
    return true;
  };

  std::size_t at = from;
  bool going = true;
  for (; going && end - at >= kChunk; at += kChunk) going = take(at, ~std::uint64_t{0});
  if (going && at < end) take(at, below(std::uint64_t{1} << (end - at)));

  if (shift > 0) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < listed; ++i) {
      starts[kept] = starts[i];
      kept += chunk.long_enough(starts[i]);
    }
    listed = kept;
  }
  return {stop, lines, listed};
}

// Which of the chunk's line starts are candidates, from the rule's table
// looked up at each start's column (most chunks have one or two starts).
inline std::uint64_t passing_starts(std::uint64_t starts, const char* column,
                                    const CandidateRule& rule) {
  const auto passes = [&](std::uint64_t start) {
    const int at = std::countr_zero(start);  // 64 for none: a byte of the slack
    return rule.bytes[static_cast<unsigned char>(column[at])] != 0 ? start : 0;
  };
  const std::uint64_t first = lowest(starts);
  const std::uint64_t second = lowest(starts & (starts - 1));
  std::uint64_t passing = passes(first) | passes(second);
  for (std::uint64_t rest = starts & ~(first | second); rest != 0; rest &= rest - 1) {
    passing |= passes(lowest(rest));
  }
  return passing;
}

// The chunks of a pass whose stop bytes `Marks` finds: the line starts from
// them, one chunk after the other, and the candidates among them line by
// line.
template <typename Marks>
class ScalarChunk {
 public:
  // Whether the pass is compiled with a bit scan that takes 0.
  static constexpr bool kScansZero = false;

  ScalarChunk(const char* bytes, const CandidateRule& rule)
      : bytes_(bytes), rule_(rule), shift_(rule.column - 1) {}

  ChunkMasks operator()(std::size_t at) {
    const char* text = bytes_ + at;
    std::uint64_t cr;
    std::uint64_t lf;
    std::uint64_t nuls;
    Marks()(text, cr, lf, nuls);
    // A line starts after an LF, and after a CR that no LF follows.
    const std::uint64_t ends = cr | lf;
    const std::uint64_t starts = ((ends << 1) | after_end_) & ~(((cr << 1) | after_cr_) & lf);
    after_end_ = ends >> 63;
    after_cr_ = cr >> 63;
    const std::uint64_t candidates =
        shift_ <= kBulkColumns ? passing_starts(starts, text + shift_, rule_) : starts;
    return {starts, candidates, nuls};
  }

  bool long_enough(std::size_t start) const {
    const char* line = bytes_ + start;
    if (std::any_of(line, line + shift_, line_rules::ends_line)) return false;
    return shift_ <= kBulkColumns || rule_.bytes[static_cast<unsigned char>(line[shift_])] != 0;
  }

 private:
  const char* bytes_;
  const CandidateRule& rule_;
  std::size_t shift_;
  // Whether the byte before the chunk ended a line, and was a CR.
  std::uint64_t after_end_ = 1;
  std::uint64_t after_cr_ = 0;
};

// Byte by byte.
struct PortableMarks {
  void operator()(const char* text, std::uint64_t& cr, std::uint64_t& lf,
                  std::uint64_t& nuls) const {
    cr = lf = nuls = 0;
    for (unsigned i = 0; i < kChunk; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << i;
      cr |= text[i] == kCr ? bit : 0;
      lf |= text[i] == kLf ? bit : 0;
      nuls |= text[i] == kNul ? bit : 0;
    }
  }
};
using PortableChunk = ScalarChunk<PortableMarks>;

#if defined(__SSE2__)
// 16 bytes at a time, with the instructions every x86-64 processor has.
struct Sse2Marks {
  void operator()(const char* text, std::uint64_t& cr, std::uint64_t& lf,
                  std::uint64_t& nuls) const {
    cr = lf = nuls = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * part));
      const auto lanes = [&](char byte) {
        return std::uint64_t{static_cast<std::uint16_t>(
                   _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))))}
               << (16 * part);
      };
      cr |= lanes(kCr);
      lf |= lanes(kLf);
      nuls |= lanes(kNul);
    }
  }
};

// With the population count of nearly every x86-64 processor, which the
// pass takes twice a chunk.
__attribute__((target("popcnt"))) PassedLines pass_sse2(const char* bytes, std::size_t from,
                                                        std::size_t end, const CandidateRule& rule,
                                                        std::uint32_t* starts,
                                                        LineStarts* line_starts) {
  ScalarChunk<Sse2Marks> chunk(bytes, rule);
  return pass_with(chunk, from, end, rule.column - 1, starts, line_starts);
}
#endif

#if defined(NOVRAK_X86_PASSES)

// What the kernels that look the rule's table up by nibbles share: the two
// tables, and the line starts of a chunk from where its lines end.
class NibbleChunk {
 public:
  static constexpr bool kScansZero = false;

  NibbleChunk(const char* bytes, const CandidateRule& rule)
      : bytes_(bytes),
        rule_(rule),
        column_offset_(rule.column - 1 <= kBulkColumns ? rule.column - 1 : 0) {
    // For each low nibble, bit h of `low_` (`high_`) tells whether the byte
    // with that low nibble and the high nibble h (h + 8) passes. Beyond the
    // bulk columns every byte passes here and the line is looked at alone.
    for (unsigned byte = 0; byte < 256; ++byte) {
      if (column_offset_ != rule.column - 1 || rule.bytes[byte] != 0) {
        // The half named first: GCC 12 with its shift sanitizer drops the
        // stores to a conditional array.
        std::uint8_t* half = byte < 128 ? low_ : high_;
        half[byte % 16] |= static_cast<std::uint8_t>(1u << (byte / 16 % 8));
      }
    }
  }

  bool long_enough(std::size_t start) const {
    return PortableChunk(bytes_, rule_).long_enough(start);
  }

 protected:
  // The bits of the high nibble's place in the two tables.
  static constexpr std::uint8_t kPlace[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                              1, 2, 4, 8, 16, 32, 64, 128};

  // The masks of a chunk whose lines end at `ends`, whose bytes at the
  // column fail at `failing`, and which may hold a NUL.
  ChunkMasks masks(const char* text, std::uint64_t ends, std::uint64_t failing, bool nul) {
    const std::uint64_t starts = (ends << 1) | after_end_;
    after_end_ = ends >> 63;
    return {starts, ~failing, nul ? nuls_in(text) : 0};
  }

  const char* bytes_;
  const CandidateRule& rule_;
  std::size_t column_offset_;
  alignas(16) std::uint8_t low_[16] = {};
  alignas(16) std::uint8_t high_[16] = {};

 private:
  static std::uint64_t nuls_in(const char* text) {
    std::uint64_t nuls = 0;
    for (unsigned i = 0; i < kChunk; ++i) nuls |= std::uint64_t{text[i] == kNul} << i;
    return nuls;
  }

  // Whether the byte before the chunk ended a line.
  std::uint64_t after_end_ = 1;
};

#define NOVRAK_SSSE3 __attribute__((target("ssse3,popcnt")))

// 16 bytes at a time with the byte shuffle of SSSE3: where a line ends, from
// each byte and the one after it, and the rule's table looked up for all 16
// bytes at the column at once by their two nibbles.
class Ssse3Chunk : public NibbleChunk {
 public:
  NOVRAK_SSSE3 Ssse3Chunk(const char* bytes, const CandidateRule& rule)
      : NibbleChunk(bytes, rule),
        low_table_(_mm_load_si128(reinterpret_cast<const __m128i*>(low_))),
        high_table_(_mm_load_si128(reinterpret_cast<const __m128i*>(high_))) {}

  NOVRAK_SSSE3 ChunkMasks operator()(std::size_t at) {
    const char* text = bytes_ + at;
    const __m128i cr = _mm_set1_epi8(kCr);
    const __m128i lf = _mm_set1_epi8(kLf);
    const __m128i zero = _mm_setzero_si128();
    const __m128i place = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPlace));
    const __m128i low_nibble = _mm_set1_epi8(0x0F);
    std::uint64_t ends = 0;
    std::uint64_t failing = 0;
    __m128i least = _mm_set1_epi8(-1);
    for (int part = 0; part < 4; ++part) {
      const char* from = text + 16 * part;
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 1));
      const auto lanes = [&](__m128i bytes) __attribute__((target("ssse3"))) {
        return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(bytes))} << (16 * part);
      };
      // A line ends at an LF, and at a CR that no LF follows.
      ends |=
          lanes(_mm_or_si128(_mm_cmpeq_epi8(here, lf),
                             _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr))));
      least = _mm_min_epu8(least, here);
      // A shuffle gives 0 for an index with its top bit set: the low table
      // answers for the bytes below 128, the high one for the others.
      const __m128i column =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + column_offset_));
      const __m128i row =
          _mm_or_si128(_mm_shuffle_epi8(low_table_, column),
                       _mm_shuffle_epi8(high_table_, _mm_xor_si128(column, _mm_set1_epi8(-128))));
      const __m128i bit =
          _mm_shuffle_epi8(place, _mm_and_si128(_mm_srli_epi16(column, 4), low_nibble));
      failing |= lanes(_mm_cmpeq_epi8(_mm_and_si128(row, bit), zero));
    }
    return masks(text, ends, failing, _mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0);
  }

 private:
  __m128i low_table_, high_table_;
};

#define NOVRAK_AVX2 __attribute__((target("avx2,bmi,popcnt")))

// The same 32 bytes at a time.
class Avx2Chunk : public NibbleChunk {
 public:
  static constexpr bool kScansZero = true;

  NOVRAK_AVX2 Avx2Chunk(const char* bytes, const CandidateRule& rule)
      : NibbleChunk(bytes, rule),
        low_table_(
            _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(low_)))),
        high_table_(
            _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(high_)))) {}

  NOVRAK_AVX2 ChunkMasks operator()(std::size_t at) {
    const char* text = bytes_ + at;
    const __m256i cr = _mm256_set1_epi8(kCr);
    const __m256i lf = _mm256_set1_epi8(kLf);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i place =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kPlace)));
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    std::uint64_t ends = 0;
    std::uint64_t failing = 0;
    __m256i least = _mm256_set1_epi8(-1);
    for (int part = 0; part < 2; ++part) {
      const char* from = text + 32 * part;
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 1));
      const auto lanes = [&](__m256i bytes) __attribute__((target("avx2"))) {
        return std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(bytes))} << (32 * part);
      };
      // A line ends at an LF, and at a CR that no LF follows.
      ends |= lanes(_mm256_or_si256(
          _mm256_cmpeq_epi8(here, lf),
          _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr))));
      least = _mm256_min_epu8(least, here);
      const __m256i column =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + column_offset_));
      const __m256i row = _mm256_or_si256(
          _mm256_shuffle_epi8(low_table_, column),
          _mm256_shuffle_epi8(high_table_, _mm256_xor_si256(column, _mm256_set1_epi8(-128))));
      const __m256i bit =
          _mm256_shuffle_epi8(place, _mm256_and_si256(_mm256_srli_epi16(column, 4), low_nibble));
      failing |= lanes(_mm256_cmpeq_epi8(_mm256_and_si256(row, bit), zero));
    }
    return masks(text, ends, failing, _mm256_movemask_epi8(_mm256_cmpeq_epi8(least, zero)) != 0);
  }

 private:
  __m256i low_table_, high_table_;
};

NOVRAK_AVX2 PassedLines pass_avx2(const char* bytes, std::size_t from, std::size_t end,
                                  const CandidateRule& rule, std::uint32_t* starts,
                                  LineStarts* line_starts) {
  Avx2Chunk chunk(bytes, rule);
  const PassedLines passed = pass_with(chunk, from, end, rule.column - 1, starts, line_starts);
  _mm256_zeroupper();
  return passed;
}

NOVRAK_SSSE3 PassedLines pass_ssse3(const char* bytes, std::size_t from, std::size_t end,
                                    const CandidateRule& rule, std::uint32_t* starts,
                                    LineStarts* line_starts) {
  Ssse3Chunk chunk(bytes, rule);
  return pass_with(chunk, from, end, rule.column - 1, starts, line_starts);
}

#endif

PassedLines pass_portably(const char* bytes, std::size_t from, std::size_t end,
                          const CandidateRule& rule, std::uint32_t* starts,
                          LineStarts* line_starts) {
  PortableChunk chunk(bytes, rule);
  return pass_with(chunk, from, end, rule.column - 1, starts, line_starts);
}

#if defined(NOVRAK_X86_PASSES)

#define NOVRAK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi,bmi2,popcnt,lzcnt")))

// 64 bytes at once, in mask registers: the byte before each byte by one
// permute across two chunks, the rule's table in four registers looked up
// with two permutes of 128 entries each.
class Avx512Chunk {
 public:
  static constexpr bool kScansZero = true;

  NOVRAK_AVX512 Avx512Chunk(const char* bytes, const CandidateRule& rule)
      : bytes_(bytes),
        rule_(rule),
        shift_(rule.column - 1),
        column_offset_(shift_ <= kBulkColumns ? shift_ : 0),
        low0_(table_part(0)),
        low1_(table_part(1)),
        high0_(table_part(2)),
        high1_(table_part(3)),
        // Before the first chunk, as if an LF stood there: a line starts.
        before_(_mm512_set1_epi8(kLf)) {}

  NOVRAK_AVX512 ChunkMasks operator()(std::size_t at) {
    const __m512i text = _mm512_loadu_si512(bytes_ + at);
    const __m512i column = _mm512_loadu_si512(bytes_ + at + column_offset_);
    // Byte 63 of the chunk before, then bytes 0 to 62 of this one.
    const __m512i previous = _mm512_permutex2var_epi8(before_, after_last_, text);
    before_ = text;
    const __m512i lf = _mm512_set1_epi8(kLf);
    // A line starts after an LF, and after a CR that no LF follows.
    const __mmask64 starts =
        _kor_mask64(_mm512_cmpeq_epi8_mask(previous, lf),
                    _kandn_mask64(_mm512_cmpeq_epi8_mask(text, lf),
                                  _mm512_cmpeq_epi8_mask(previous, _mm512_set1_epi8(kCr))));
    const __m512i low = _mm512_permutex2var_epi8(low0_, column, low1_);
    const __m512i high = _mm512_permutex2var_epi8(high0_, column, high1_);
    const __m512i passing = _mm512_mask_blend_epi8(_mm512_movepi8_mask(column), low, high);
    return {_cvtmask64_u64(starts), _cvtmask64_u64(_mm512_test_epi8_mask(passing, passing)),
            _cvtmask64_u64(_mm512_testn_epi8_mask(text, text))};
  }

  NOVRAK_AVX512 bool long_enough(std::size_t start) const {
    if (shift_ > kChunk) return PortableChunk(bytes_, rule_).long_enough(start);
    const __m512i text =
        _mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, shift_), bytes_ + start);
    return (_mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(kCr)) |
            _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(kLf))) == 0;
  }

 private:
  // A quarter of the rule's table. Beyond the bulk columns the byte at the
  // column is tested line by line: every byte passes in bulk.
  NOVRAK_AVX512 __m512i table_part(int part) const {
    return column_offset_ == shift_ ? _mm512_load_si512(rule_.bytes.data() + 64 * part)
                                    : _mm512_set1_epi8(-1);
  }
  // Picks, for each byte, the byte before it from the two chunks.
  static NOVRAK_AVX512 __m512i previous_bytes() {
    alignas(64) std::uint8_t indexes[kChunk];
    for (unsigned i = 0; i < kChunk; ++i) indexes[i] = static_cast<std::uint8_t>(63 + i);
    return _mm512_load_si512(indexes);
  }

  const char* bytes_;
  const CandidateRule& rule_;
  std::size_t shift_;
  std::size_t column_offset_;
  __m512i low0_, low1_, high0_, high1_;
  __m512i before_;
  __m512i after_last_ = previous_bytes();
};

NOVRAK_AVX512 PassedLines pass_avx512(const char* bytes, std::size_t from, std::size_t end,
                                      const CandidateRule& rule, std::uint32_t* starts,
                                      LineStarts* line_starts) {
  Avx512Chunk chunk(bytes, rule);
  const PassedLines passed = pass_with(chunk, from, end, rule.column - 1, starts, line_starts);
  // The caller's 16-byte instructions need not pay for the wide registers.
  _mm256_zeroupper();
  return passed;
}

#endif

}  // namespace

CandidateRule::CandidateRule(const std::array<bool, 256>& passes, int start_column)
    : column(start_column > 1 ? static_cast<std::size_t>(start_column) : 1) {
  for (std::size_t byte = 0; byte < bytes.size(); ++byte) bytes[byte] = passes[byte] ? 0xFF : 0;
  for (char never : {kNul, kLf, kCr}) bytes[static_cast<unsigned char>(never)] = 0;
}

std::vector<NamedBlockPass> usable_block_passes() {
  std::vector<NamedBlockPass> passes{{"portable", pass_portably}};
#if defined(__SSE2__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("popcnt")) passes.push_back({"sse2", pass_sse2});
#endif
#if defined(NOVRAK_X86_PASSES)
  if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt")) {
    passes.push_back({"ssse3", pass_ssse3});
  }
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")) {
    passes.push_back({"avx2", pass_avx2});
  }
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("bmi2")) {
    passes.push_back({"avx512", pass_avx512});
  }
#endif
  return passes;
}

BlockPass chosen_block_pass() {
  static const BlockPass pass = usable_block_passes().back().pass;
  return pass;
}

std::string_view whole_line(const char* text) {
  return std::string_view(
      text, static_cast<std::size_t>(
                std::find_if(text, text + kMaxLine + 1, line_rules::ends_line) - text));
}

}  // namespace novrak
