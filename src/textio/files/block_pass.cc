#include "textio/files/block_pass.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "textio/line_rules.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define NOVRAK_AVX512_PASS 1
#endif

namespace novrak {
namespace {

using line_rules::kCr;
using line_rules::kLf;
using line_rules::kMaxLine;
using line_rules::kNul;

constexpr std::size_t kChunk = 64;

// The bytes of 64 bytes of text that are CR, LF and NUL, and those of the 64
// bytes at the column that pass the rule: bit i for byte i.
struct ChunkMasks {
  std::uint64_t cr;
  std::uint64_t lf;
  std::uint64_t nul;
  std::uint64_t passes;
};

std::uint64_t below(std::uint64_t bit) { return bit - 1; }
std::uint64_t lowest(std::uint64_t bits) { return bits & (std::uint64_t{0} - bits); }

// The pass itself, over chunks of 64 bytes whose masks `chunk` makes; its
// `long_enough(line)` tells whether a line holds no line end before the
// column (and, beyond the bulk columns, whether its byte there passes).
template <typename Chunk>
__attribute__((always_inline)) inline PassedLines pass_with(const Chunk& chunk, const char* bytes,
                                                            std::size_t from, std::size_t end,
                                                            const CandidateRule& rule,
                                                            std::uint32_t* starts,
                                                            std::uint32_t* numbers) {
  const std::size_t shift = rule.column - 1;
  const bool bulk = shift <= kBulkColumns;
  const std::size_t column_offset = bulk ? shift : 0;
  const std::uint64_t all_pass = bulk ? 0 : ~std::uint64_t{0};
  std::size_t lines = 0;
  std::size_t listed = 0;
  std::size_t last_start = from;
  std::size_t stop = end;
  // Whether the byte before the chunk ended a line, and was a CR.
  std::uint64_t after_end = 1;
  std::uint64_t after_cr = 0;

  // Lists the candidates of the chunk at `at`, two of them without a branch.
  const auto list = [&](std::uint64_t candidates, std::size_t at, std::uint64_t line_starts) {
    const int count = std::popcount(candidates);
    std::uint64_t rest = candidates;
    for (int i = 0; i < 2; ++i) {
      starts[listed + i] = static_cast<std::uint32_t>(at + std::countr_zero(rest));
      numbers[listed + i] =
          static_cast<std::uint32_t>(lines + std::popcount(line_starts & below(lowest(rest))));
      rest &= rest - 1;
    }
    for (std::size_t i = listed + 2; rest != 0; ++i, rest &= rest - 1) {
      starts[i] = static_cast<std::uint32_t>(at + std::countr_zero(rest));
      numbers[i] =
          static_cast<std::uint32_t>(lines + std::popcount(line_starts & below(lowest(rest))));
    }
    listed += static_cast<std::size_t>(count);
  };
  // Ends the pass at the line started last, which was counted and may have
  // been listed.
  const auto stop_before_last = [&] {
    stop = last_start;
    --lines;
    if (listed > 0 && starts[listed - 1] == last_start) --listed;
  };

  for (std::size_t at = from; at < end; at += kChunk) {
    const ChunkMasks masks = chunk(bytes + at, bytes + at + column_offset);
    const std::size_t left = end - at;
    const std::uint64_t inside =
        left >= kChunk ? ~std::uint64_t{0} : below(std::uint64_t{1} << left);
    const std::uint64_t ends = masks.cr | masks.lf;
    // A line starts after an LF, and after a CR that no LF follows.
    const std::uint64_t line_starts =
        ((ends << 1) | after_end) & ~(((masks.cr << 1) | after_cr) & masks.lf) & inside;
    after_end = ends >> 63;
    after_cr = masks.cr >> 63;
    std::uint64_t candidates = line_starts & (masks.passes | all_pass);

    // The line started last ends before the chunk's first start, or runs on
    // at least to the chunk's end: it may be too long for this pass.
    const std::size_t next_start =
        line_starts != 0 ? at + std::countr_zero(line_starts) : std::min(at + kChunk, end);
    if (next_start - last_start > kMaxLine + 1) {
      stop_before_last();
      break;
    }
    if (const std::uint64_t nuls = masks.nul & inside; nuls != 0) {
      // The pass ends at the start of the NUL's line.
      const std::uint64_t up_to_nul = line_starts & ((lowest(nuls) << 1) - 1);
      if (up_to_nul == 0) {
        stop_before_last();
        break;
      }
      stop = at + 63 - static_cast<std::size_t>(std::countl_zero(up_to_nul));
      const std::uint64_t before_stop = below(std::uint64_t{1} << (stop - at));
      list(candidates & before_stop, at, line_starts);
      lines += static_cast<std::size_t>(std::popcount(line_starts & before_stop));
      break;
    }
    list(candidates, at, line_starts);
    lines += static_cast<std::size_t>(std::popcount(line_starts));
    if (line_starts != 0) {
      last_start = at + 63 - static_cast<std::size_t>(std::countl_zero(line_starts));
    }
    if (listed > kPassCandidates - kChunk && last_start != from) {
      stop_before_last();
      break;
    }
  }

  if (shift > 0) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < listed; ++i) {
      starts[kept] = starts[i];
      numbers[kept] = numbers[i];
      kept += chunk.long_enough(bytes + starts[i]);
    }
    listed = kept;
  }
  return {stop, lines, listed};
}

bool is_line_end(char byte) { return byte == kCr || byte == kLf; }

// Byte by byte.
struct PortableChunk {
  const CandidateRule& rule;

  ChunkMasks operator()(const char* at, const char* column_at) const {
    ChunkMasks masks{};
    for (unsigned i = 0; i < kChunk; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << i;
      masks.cr |= at[i] == kCr ? bit : 0;
      masks.lf |= at[i] == kLf ? bit : 0;
      masks.nul |= at[i] == kNul ? bit : 0;
      masks.passes |= rule.bytes[static_cast<unsigned char>(column_at[i])] != 0 ? bit : 0;
    }
    return masks;
  }

  bool long_enough(const char* line) const {
    const std::size_t shift = rule.column - 1;
    if (std::any_of(line, line + shift, is_line_end)) return false;
    return shift <= kBulkColumns || rule.bytes[static_cast<unsigned char>(line[shift])] != 0;
  }
};

PassedLines pass_portably(const char* bytes, std::size_t from, std::size_t end,
                          const CandidateRule& rule, std::uint32_t* starts,
                          std::uint32_t* numbers) {
  return pass_with(PortableChunk{rule}, bytes, from, end, rule, starts, numbers);
}

#if defined(NOVRAK_AVX512_PASS)

#define NOVRAK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi,bmi2,popcnt,lzcnt")))

// 64 bytes at once; the rule's table in four registers, looked up with two
// permutes of 128 entries each.
struct Avx512Chunk {
  const CandidateRule& rule;
  __m512i low0, low1, high0, high1;

  NOVRAK_AVX512 explicit Avx512Chunk(const CandidateRule& r)
      : rule(r),
        low0(_mm512_load_si512(r.bytes.data())),
        low1(_mm512_load_si512(r.bytes.data() + 64)),
        high0(_mm512_load_si512(r.bytes.data() + 128)),
        high1(_mm512_load_si512(r.bytes.data() + 192)) {}

  NOVRAK_AVX512 ChunkMasks operator()(const char* at, const char* column_at) const {
    const __m512i text = _mm512_loadu_si512(at);
    const __m512i column = _mm512_loadu_si512(column_at);
    const __m512i low = _mm512_permutex2var_epi8(low0, column, low1);
    const __m512i high = _mm512_permutex2var_epi8(high0, column, high1);
    const __mmask64 upper = _mm512_movepi8_mask(column);
    return {
        _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(kCr)),
        _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(kLf)), _mm512_testn_epi8_mask(text, text),
        (_mm512_test_epi8_mask(low, low) & ~upper) | (_mm512_test_epi8_mask(high, high) & upper)};
  }

  NOVRAK_AVX512 bool long_enough(const char* line) const {
    const std::size_t shift = rule.column - 1;
    if (shift > kChunk) return PortableChunk{rule}.long_enough(line);
    const __m512i text = _mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, shift), line);
    return (_mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(kCr)) |
            _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(kLf))) == 0;
  }
};

NOVRAK_AVX512 PassedLines pass_avx512(const char* bytes, std::size_t from, std::size_t end,
                                      const CandidateRule& rule, std::uint32_t* starts,
                                      std::uint32_t* numbers) {
  const PassedLines passed = pass_with(Avx512Chunk(rule), bytes, from, end, rule, starts, numbers);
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
#if defined(NOVRAK_AVX512_PASS)
  __builtin_cpu_init();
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

std::string_view whole_line(const char* line) {
  return std::string_view(
      line, static_cast<std::size_t>(std::find_if(line, line + kMaxLine + 1, is_line_end) - line));
}

}  // namespace novrak
