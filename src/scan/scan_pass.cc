#include "scan/scan_pass.h"

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "failure/failure.h"
#include "scan/continuation.h"
#include "scan/entry_recognition.h"
#include "scan/name_index.h"
#include "scan/start_column.h"
#include "textio/console/line_counter.h"
#include "textio/files/text_channel.h"
#include "textio/line_rules.h"
#include "textio/text.h"

namespace novrak {
namespace {

// Recognition reads kEntryReach bytes from a candidate's start column on,
// past a short line's end; the reader's block keeps that many readable after
// its last line.
static_assert(LineReader::kSlack >= kEntryReach);

// For each byte at the start column, 1 when the line is a candidate: it may
// begin an entry under the rules of `name_case` or, when `continuing`, it is
// the indent of a continuation line. A line end there (a line that ends
// before the column) never is.
using CandidateTable = std::array<std::uint8_t, 256>;
CandidateTable candidate_table(NameCase name_case, bool continuing) {
  CandidateTable table{};
  const auto& never = entry_bytes::kNeverFirst[static_cast<int>(name_case)];
  for (std::size_t byte = 0; byte < table.size(); ++byte) table[byte] = !never[byte];
  if (continuing) {
    for (const char indent : kContinuationIndent) table[static_cast<unsigned char>(indent)] = 1;
  }
  table[static_cast<unsigned char>(line_rules::kCr)] = 0;
  table[static_cast<unsigned char>(line_rules::kLf)] = 0;
  return table;
}

class Pass {
 public:
  Pass(TextWriter* new_files, LineCounter& counter, NameIndex& index, const ScanPass& pass,
       ScanFound& found)
      : new_files_(new_files),
        counter_(counter),
        index_(index),
        pass_(pass),
        found_(found),
        column_(pass.start_column),
        keep_continuations_(pass.keep_continuations && pass.mode == ScanMode::kComparing),
        continuation_(keep_continuations_),
        table_(candidate_table(pass.name_case, keep_continuations_)) {}

  // Takes the lines of `block` whose byte at the start column makes them a
  // candidate, for names in `name_case`: known before the loop, so that
  // recognition is made for it alone. The candidates are picked first, one
  // table look-up a line and no branch, then taken one after the other.
  template <NameCase kNameCase>
  void take_block(const LineBlock& block) {
    const std::size_t offset = column_.offset();
    if (picked_.size() < block.count) picked_.resize(block.count);
    std::uint32_t* const picked = picked_.data();
    std::size_t candidates = 0;
    for (std::size_t i = 0; i < block.count; ++i) {
      const std::uint32_t start = block.starts[i];
      const std::size_t span = block.starts[i + 1] - start;
      // A line shorter than the column is looked at where it ends, and
      // passed over whatever stands there.
      const auto byte = static_cast<unsigned char>(block.bytes[start + std::min(offset, span)]);
      picked[candidates] = static_cast<std::uint32_t>(i);
      candidates += static_cast<std::size_t>(span > offset) & table_[byte];
    }
    for (std::size_t c = 0; c < candidates; ++c) {
      const std::size_t i = picked[c];
      take_line(block.line(i), block.first_number + static_cast<std::int64_t>(i), kNameCase);
    }
    count_through(block.first_number + static_cast<std::int64_t>(block.count) - 1);
  }

 private:
  // The one place a line is taken: an entry, a continuation line, or
  // neither. The counter reaches a line before anything is added or written
  // for it, so that a failure there shows the count up to it.
  void take_line(std::string_view line, std::int64_t number, NameCase name_case) {
    // A line between this one and the last one taken was neither.
    if (number != next_taken_) continuation_.end();
    next_taken_ = number + 1;
    const std::string_view cut = column_.cut(line);
    NameKey key;
    if (!recognize_entry(cut, 1, name_case, key)) {
      if (continuation_.continues(cut, 1)) {
        count_through(number);
        write_line(cut);
      }
      return;
    }
    continuation_.end();
    if (index_.find_key(key)) return;
    count_through(number);
    index_.add_key(key);
    if (pass_.mode == ScanMode::kIndexing) return;
    ++found_.new_entries;
    if (!header_line_.empty()) {
      write_line(header_line_);
      header_line_ = {};
    }
    write_line(with_category_code(cut));
    continuation_.entry_written();
  }

  // The code takes the three columns from the category column on; the line
  // is cut or padded up to them.
  std::string_view with_category_code(std::string_view cut) {
    if (pass_.category_code.empty()) return cut;
    const std::size_t keep = static_cast<std::size_t>(pass_.category_column - 1);
    written_.assign(cut.substr(0, keep));
    written_.resize(keep, kBlank);
    written_.append(pass_.category_code);
    return written_;
  }

  void write_line(std::string_view line) { new_files_->write_text(line, true); }

  // Counts the lines up to line `number`.
  void count_through(std::int64_t number) {
    if (number <= found_.lines) return;
    counter_.count_lines(static_cast<long>(number - found_.lines));
    found_.lines = number;
  }

  TextWriter* new_files_;
  LineCounter& counter_;
  NameIndex& index_;
  const ScanPass& pass_;
  ScanFound& found_;
  const StartColumn column_;
  const bool keep_continuations_;
  Continuation continuation_;
  // The lines that may be entries, and while continuation lines are kept
  // those that may continue one: the one place that tells whether an
  // indented line follows a written entry looks at them.
  const CandidateTable table_;
  std::vector<std::uint32_t> picked_;                 // the candidates of a block
  std::string_view header_line_ = pass_.header_line;  // until the first new entry
  std::int64_t next_taken_ = 1;  // the number of the line after the last one taken
  std::string written_;
};

}  // namespace

void check_category_column(const ScanPass& pass) {
  const int category_end_column =
      static_cast<int>(pass.category_code.size()) + pass.category_column - 1;
  if (category_end_column > INT16_MAX) raise_failure(FailureCode::kOverflow);
}

void scan_list(TextReader& list, TextWriter* new_files, LineCounter& counter, NameIndex& index,
               const ScanPass& pass, ScanFound& found) {
  Pass scan(new_files, counter, index, pass, found);
  const bool may_wait = list.input_may_wait();
  while (true) {
    // What the pass has shown reaches the console before a read that may
    // wait, so a slow list shows how far it has come.
    counter.flush_before_read(may_wait);
    const LineBlock block = list.read_block();
    if (block.count == 0) return;
    if (pass.name_case == NameCase::kAnyCase) {
      scan.take_block<NameCase::kAnyCase>(block);
    } else {
      scan.take_block<NameCase::kUpperOnly>(block);
    }
  }
}

}  // namespace novrak
