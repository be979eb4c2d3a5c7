// One pass over a stretch of whole lines in memory: it finds where every line
// starts and lists the candidates among them, the lines whose byte at a given
// column the caller's table lets through. What makes a candidate is plain
// data from the caller; the pass knows only the line rules of line_rules.h.
// It stops early before a line it cannot take whole and plain: one with a NUL,
// or one that may be longer than a line can be; the exact reading path takes
// those. Its vector kernels (AVX-512, AVX2, SSSE3 or SSE2: the widest the
// processor has) and a portable twin give the same results.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textio/line_rules.h"

namespace novrak {

// Which lines a pass lists: those at least `column` characters long whose
// character in that column has a true entry in `passes`. NUL, LF and CR
// never pass, whatever the table says.
struct CandidateRule {
  CandidateRule(const std::array<bool, 256>& passes, int column);

  // 0xFF for a byte that passes, 0 for the others.
  alignas(64) std::array<std::uint8_t, 256> bytes;
  // From 1: a column of 1 or less is column 1.
  std::size_t column;
};

// What one pass found.
struct PassedLines {
  std::size_t end;         // where the pass stopped: a line start, or the stretch's end
  std::size_t lines;       // the lines that start before `end`
  std::size_t candidates;  // the candidates listed among them
};

// The most candidates one pass lists; the arrays hold two more.
constexpr std::size_t kPassCandidates = 2048;
constexpr std::size_t kCandidateRoom = kPassCandidates + 2;

// Bytes the kernels may load after a stretch's end, and the columns beyond
// the first whose byte they test in bulk (a later column costs a look at
// each line).
constexpr std::size_t kPassReach = 64;
constexpr std::size_t kBulkColumns = 192;
constexpr std::size_t kPassSlack = kPassReach + kBulkColumns;

// Where the lines of 64 bytes of a stretch start, bit i for byte i, and how
// many lines of the pass started before them.
struct LineStarts {
  std::uint64_t bits;
  std::uint64_t before;
};

// The records of a stretch of `size` bytes.
constexpr std::size_t line_start_records(std::size_t size) { return size / 64 + 1; }

// Passes over bytes[from, end), in which `from` starts a line and bytes[end
// - 1] ends one (a CR there has its next byte in memory, not an LF), with
// kPassSlack bytes readable after `end`. Lists where each candidate starts
// in `starts` (kCandidateRoom entries), records where every line starts in
// `line_starts` (record i for bytes[from + 64 i, from + 64 i + 64); what
// lies from the stop on is undefined), and stops at the earliest of: the
// end, the start of a line that holds a NUL or may be longer than
// line_rules::kMaxLine, and the start of a line after kPassCandidates - 64
// candidates. Stops at `from` when that first line is such a line.
using BlockPass = PassedLines (*)(const char* bytes, std::size_t from, std::size_t end,
                                  const CandidateRule& rule, std::uint32_t* starts,
                                  LineStarts* line_starts);

// The number, from 0, of the pass's line that starts at bytes[start]; the
// pass started at `from`.
inline std::size_t line_number(const LineStarts* line_starts, std::size_t from, std::size_t start) {
  const std::size_t offset = start - from;
  const LineStarts& record = line_starts[offset / 64];
  return record.before + static_cast<std::size_t>(
                             std::popcount(record.bits & ((std::uint64_t{1} << offset % 64) - 1)));
}

// Every pass the processor can run, the fastest last; for tests and
// benchmarks that hold them to the same results.
struct NamedBlockPass {
  const char* name;
  BlockPass pass;
};
std::vector<NamedBlockPass> usable_block_passes();
// The fastest of them.
BlockPass chosen_block_pass();

// The rest of a pass's line from `text` on, without its line end.
std::string_view whole_line(const char* text);

// The rest of a pass's line from `text` on, cut after kLineHead bytes.
// Inline: it is taken for every candidate.
constexpr std::size_t kLineHead = 16;
inline std::string_view line_head(const char* text) {
  unsigned ends = 0;
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  ends = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(line_rules::kCr)),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(line_rules::kLf)))));
#else
  for (std::size_t i = 0; i < kLineHead; ++i) ends |= unsigned{line_rules::ends_line(text[i])} << i;
#endif
  return std::string_view(text, static_cast<std::size_t>(__builtin_ctz(ends | 1u << kLineHead)));
}

}  // namespace novrak
