#include "textio/files/block_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "textio/line_rules.h"

namespace novrak {
namespace {

using line_rules::kMaxLine;

// A line as the rules cut a text of whole lines, found byte by byte.
struct Line {
  std::size_t start;
  std::string text;
  bool exact;  // holds a NUL or is too long: the pass leaves it to the exact path
};

std::vector<Line> lines_of(const std::string& text) {
  std::vector<Line> lines;
  for (std::size_t at = 0; at < text.size();) {
    Line line{at, "", false};
    while (text[at] != '\r' && text[at] != '\n') line.text += text[at++];
    at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    line.exact = line.text.find('\0') != std::string::npos || line.text.size() > kMaxLine;
    lines.push_back(line);
  }
  return lines;
}

bool is_candidate(const Line& line, const std::array<bool, 256>& passes, std::size_t column) {
  return line.text.size() >= column && passes[static_cast<unsigned char>(line.text[column - 1])] &&
         line.text[column - 1] != 0;
}

// What the passes found over a whole text, taking each line they stop
// before as the exact path would: the lines counted, and the candidates.
struct Found {
  std::size_t lines = 0;
  std::vector<std::size_t> candidates;
  std::vector<std::size_t> numbers;  // counted over the whole text
};

// Passes over `text` (whole lines) with `pass`, and checks each stop.
// A line taken by the exact path that the rule would have let through
// counts as listed.
Found pass_over(const std::string& text, BlockPass pass, const CandidateRule& rule,
                const std::array<bool, 256>& passes) {
  const std::vector<Line> lines = lines_of(text);
  std::string bytes = text + std::string(kPassSlack, '\n');
  std::vector<std::uint32_t> starts(kCandidateRoom);
  std::vector<LineStarts> line_starts(line_start_records(text.size()));
  Found found;
  std::size_t next_line = 0;  // index in `lines` of the pass's first line
  for (std::size_t from = 0; from < text.size();) {
    const PassedLines passed =
        pass(bytes.data(), from, text.size(), rule, starts.data(), line_starts.data());
    EXPECT_LE(passed.candidates, kPassCandidates);
    for (std::size_t i = 0; i < passed.candidates; ++i) {
      const std::size_t number = found.lines + line_number(line_starts.data(), from, starts[i]);
      found.candidates.push_back(starts[i]);
      found.numbers.push_back(number);
      EXPECT_EQ(whole_line(bytes.data() + starts[i]), lines[number].text);
    }
    found.lines += passed.lines;
    next_line += passed.lines;
    if (passed.end == text.size()) break;
    // It stopped at a line start; before a line it cannot take, or early.
    EXPECT_LT(next_line, lines.size());
    if (next_line >= lines.size()) break;
    EXPECT_EQ(passed.end, lines[next_line].start);
    const Line& stopped_at = lines[next_line];
    if (passed.lines == 0) {
      // Nothing taken: the first line is for the exact path.
      EXPECT_TRUE(stopped_at.exact || stopped_at.text.size() >= kMaxLine)
          << "stopped at line " << next_line;
      if (!stopped_at.exact && is_candidate(stopped_at, passes, rule.column)) {
        found.candidates.push_back(stopped_at.start);
        found.numbers.push_back(found.lines);
      }
      ++found.lines;
      ++next_line;
      from = next_line < lines.size() ? lines[next_line].start : text.size();
    } else {
      from = passed.end;
    }
  }
  return found;
}

// The same by definition: a line the exact path takes is counted, never
// listed.
Found expected_over(const std::string& text, const std::array<bool, 256>& passes,
                    std::size_t column) {
  Found found;
  for (const Line& line : lines_of(text)) {
    if (!line.exact && is_candidate(line, passes, column)) {
      found.candidates.push_back(line.start);
      found.numbers.push_back(found.lines);
    }
    ++found.lines;
  }
  return found;
}

// Whole lines of `text`: cut after its last line end, with a CR there
// followed by something other than an LF.
std::string whole_lines(std::string text) {
  while (!text.empty() && text.back() != '\n' && text.back() != '\r') text.pop_back();
  if (!text.empty() && text.back() == '\r') text += "\rx\n";
  return text;
}

TEST(BlockPassTest, EveryPassFindsTheLinesAndCandidatesOfRandomText) {
  const std::string alphabet("\0\t\n\r\x1b AZaz.|\x80\xff", 14);
  std::mt19937 random(23);
  const auto passes = usable_block_passes();
  for (int round = 0; round < 1500; ++round) {
    std::array<bool, 256> table{};
    for (bool& passes_byte : table) passes_byte = random() % 3 != 0;
    const std::size_t columns[] = {1, 2, 3, 9, 17, 64, 65, 66, 190, 193, 194, 300};
    const std::size_t column = columns[random() % std::size(columns)];
    const CandidateRule rule(table, static_cast<int>(column));
    // Lines of all lengths, mostly short, some NULs.
    std::string text;
    const std::size_t size = random() % 3000;
    const unsigned line_ends = 2 + random() % 100;
    while (text.size() < size) {
      const unsigned pick = random() % line_ends;
      text += pick == 0 ? '\n' : pick == 1 ? '\r' : alphabet[random() % alphabet.size()];
      if (random() % 50 == 0) text += "\r\n";
    }
    text = whole_lines(text);
    SCOPED_TRACE("round " + std::to_string(round) + ", column " + std::to_string(column));
    const Found expected = expected_over(text, table, column);
    for (const NamedBlockPass& pass : passes) {
      SCOPED_TRACE(pass.name);
      const Found found = pass_over(text, pass.pass, rule, table);
      EXPECT_EQ(found.lines, expected.lines);
      EXPECT_EQ(found.candidates, expected.candidates);
      EXPECT_EQ(found.numbers, expected.numbers);
    }
  }
}

// The byte at the column is looked up in the whole table: each byte alone
// passes, and each byte alone fails, on lines that start at every offset of
// the 64-byte pieces the kernels take, at column 1 and beyond it.
TEST(BlockPassTest, EveryPassLooksUpEachByteOfTheTable) {
  std::string text;
  for (int round = 0; round < 2; ++round) {
    for (int byte = 0; byte < 256; ++byte) {
      text += static_cast<char>(byte);
      text += std::string(static_cast<std::size_t>(byte % 5 + round), 'x');
      text += byte % 3 == 0 ? "\n" : "\r\n";
    }
  }
  text = whole_lines(text);
  for (std::size_t column : {1, 2, 65}) {
    for (int byte = 0; byte < 256; ++byte) {
      for (bool alone_passes : {true, false}) {
        SCOPED_TRACE("column " + std::to_string(column) + ", byte " + std::to_string(byte) +
                     (alone_passes ? " passes" : " fails"));
        std::array<bool, 256> table;
        table.fill(!alone_passes);
        table[static_cast<std::size_t>(byte)] = alone_passes;
        const CandidateRule rule(table, static_cast<int>(column));
        // At column 2 and 65 the byte sits after its own copies.
        std::string shifted;
        for (const Line& line : lines_of(text)) {
          shifted += std::string(column - 1, line.text.empty() ? 'x' : line.text[0]) + line.text;
          shifted += "\n";
        }
        const std::string& input = column == 1 ? text : shifted;
        const Found expected = expected_over(input, table, column);
        for (const NamedBlockPass& pass : usable_block_passes()) {
          SCOPED_TRACE(pass.name);
          const Found found = pass_over(input, pass.pass, rule, table);
          EXPECT_EQ(found.candidates, expected.candidates);
        }
      }
    }
  }
}

// Stops where a stretch cannot be taken whole: many candidates, long lines
// (the longest that a line may be and one more), a NUL in the first line.
TEST(BlockPassTest, StopsBeforeWhatItCannotTake) {
  std::array<bool, 256> all{};
  all.fill(true);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"many candidates",
       [] {
         std::string text;
         for (int i = 0; i < 9000; ++i) text += i % 3 == 0 ? "\r\n" : "A\r\n";
         return text;
       }()},
      {"longest line", "a\r\n" + std::string(kMaxLine, 'x') + "\r\nb\n"},
      {"longest line, LF", "a\r\n" + std::string(kMaxLine, 'x') + "\nb\n"},
      {"line too long", "a\r\n" + std::string(kMaxLine + 1, 'x') + "\r\nb\r\n"},
      {"line too long, last", "a\r\n" + std::string(kMaxLine + 1, 'x') + "\n"},
      {"NUL first", std::string("\0a\r\nb\r\n", 7)},
      {"NUL at a chunk's end", std::string(63, 'c') + std::string("\0\nd\n", 4)},
      {"NUL after a start", "q\n" + std::string(70, 'c') + std::string("\n\0\nd\n", 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t column : {1, 2}) {
      const CandidateRule rule(all, static_cast<int>(column));
      const Found expected = expected_over(c.text, all, column);
      for (const NamedBlockPass& pass : usable_block_passes()) {
        SCOPED_TRACE(pass.name);
        const Found found = pass_over(c.text, pass.pass, rule, all);
        EXPECT_EQ(found.lines, expected.lines);
        EXPECT_EQ(found.candidates, expected.candidates);
        EXPECT_EQ(found.numbers, expected.numbers);
      }
    }
  }
}

}  // namespace
}  // namespace novrak
