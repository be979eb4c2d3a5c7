// One pass over a stretch of whole lines in memory: it finds where every line
// starts and lists the candidates among them, the lines whose byte at a given
// column the caller's table lets through. What makes a candidate is plain
// data from the caller; the pass knows only the line rules of line_rules.h.
// It stops early before a line it cannot take whole and plain: one with a NUL,
// or one that may be longer than a line can be; the exact reading path takes
// those. A vector kernel and a portable twin give the same results.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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

// Passes over bytes[from, end), in which `from` starts a line and bytes[end
// - 1] ends one (a CR there has its next byte in memory, not an LF), with
// kPassSlack bytes readable after `end`. Lists each candidate's start in
// `starts` and its line's number among the pass's lines (from 0) in
// `numbers`, kCandidateRoom entries each, and stops at the earliest of: the
// end, the start of a line that holds a NUL or may be longer than
// line_rules::kMaxLine, and the start of a line after kPassCandidates - 64
// candidates. Stops at `from` when that first line is such a line.
using BlockPass = PassedLines (*)(const char* bytes, std::size_t from, std::size_t end,
                                  const CandidateRule& rule, std::uint32_t* starts,
                                  std::uint32_t* numbers);

// Every pass the processor can run, the fastest last; for tests and
// benchmarks that hold them to the same results.
struct NamedBlockPass {
  const char* name;
  BlockPass pass;
};
std::vector<NamedBlockPass> usable_block_passes();
// The fastest of them.
BlockPass chosen_block_pass();

// The line that starts at `line`, without its line end; it must be one of a
// pass's lines.
std::string_view whole_line(const char* line);

}  // namespace novrak
