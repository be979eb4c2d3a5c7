#include "scan/scan_pass.h"

#include <array>
#include <string>
#include <type_traits>

#include "failure/diagnostics.h"
#include "failure/failure.h"
#include "failure/run_end.h"
#include "failure/trap.h"
#include "scan/continuation.h"
#include "scan/entry_recognition.h"
#include "scan/name_index.h"
#include "textio/console/console.h"
#include "textio/console/line_counter.h"
#include "textio/files/block_pass.h"
#include "textio/files/text_channel.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr std::string_view kNewCountLabel = "  # new";
constexpr std::string_view kError = "Error ";
constexpr std::string_view kWhileReading = " while reading ";
constexpr std::string_view kWhileWriting = " while writing ";
constexpr std::string_view kAborting = "Aborting...";

// Recognition reads kEntryReach bytes from a candidate's start column on,
// past a short line's end; the reader's block keeps that many readable after
// its last line.
static_assert(kPassSlack >= kEntryReach);
constexpr std::string_view kSkippingRest = "Skipping the rest of this list";

// The lines of a list the block pass is to list: those whose byte at the
// start column may begin an entry or, when continuation lines are kept, a
// continuation line (a blank or a tab).
CandidateRule candidates_of(const ScanPass& pass, bool continuations) {
  std::array<bool, 256> passes{};
  const auto& never = entry_bytes::kNeverFirst[static_cast<int>(pass.name_case)];
  for (std::size_t byte = 0; byte < passes.size(); ++byte) passes[byte] = !never[byte];
  if (continuations) {
    for (const char indent : kContinuationIndent) passes[static_cast<unsigned char>(indent)] = true;
  }
  return CandidateRule(passes, pass.start_column);
}

// The column of the progress counter: one after the text before the pass. On
// a row with no room left after that text the counter starts a fresh row.
int progress_column(Console& console) {
  if (console.row_full()) {
    console.end_line();
    return 2;
  }
  return console.cursor_column() + 1;
}

// True for a failure that only the list in hand is to pay for: its own
// reading failed while it was compared (an over-long line, a read failure of
// the file or its device). The master list's failures leave the index
// incomplete, and running out of memory or of string space is no fault of
// one list.
bool cuts_list_short(const Failure& failure, const TextReader& list, ScanMode mode) {
  return mode == ScanMode::kComparing && failure.file() == &list.name() &&
         failure.file_use() == FileUse::kReading &&
         failure.code() != FailureCode::kOutOfStringSpace &&
         failure.code() != FailureCode::kOutOfMemory;
}

}  // namespace

bool scan_list(TextReader& list, TextWriter* new_files, Console& console, NameIndex& index,
               const ScanPass& pass, std::int64_t& total_new_entries) {
  const std::int64_t count_at_start = total_new_entries;
  const bool category_present = !pass.category_code.empty();
  const int category_end_column =
      static_cast<int>(pass.category_code.size()) + pass.category_column - 1;
  if (category_end_column > INT16_MAX) raise_failure(FailureCode::kOverflow);
  const int column = progress_column(console);
  std::string_view header_line = pass.header_line;
  std::string written;
  const bool keep_continuations = pass.keep_continuations && pass.mode == ScanMode::kComparing;
  Continuation continuation(keep_continuations);
  const auto write_line = [&](std::string_view line) { new_files->write_text(line, true); };
  // Lines counted so far: a failure while reading arose on the line after
  // them.
  std::int64_t lines_counted = 0;
  bool cut_short = false;

  run_trapped(
      Trap::kScan,
      [&] {
        LineCounter counter = console.line_counter(column);
        set_step_label(step::kScanBody);
        // The lines come many at a time, with the candidates among them
        // listed; the others are neither entries nor continuation lines. A
        // line the block pass leaves (one with a NUL, one across a block)
        // comes alone.
        const CandidateRule rule = candidates_of(pass, keep_continuations);
        const std::size_t column_offset = rule.column - 1;
        // The number of the line after the last one looked at: when a
        // candidate has another number, the lines before it ended any
        // continuation.
        std::int64_t next_looked_at = 0;
        const auto count_through = [&](std::int64_t number) {
          counter.count_lines(static_cast<long>(number + 1 - lines_counted));
          lines_counted = number + 1;
        };
        // Adds a new name and, when comparing, writes the entry's cut line.
        const auto add_and_write = [&](const NameKey& key, std::string_view cut) {
          index.add_key(key);
          if (pass.mode == ScanMode::kIndexing) return;
          ++total_new_entries;
          if (!header_line.empty()) {
            write_line(header_line);
            header_line = {};
          }
          std::string_view out = cut;
          if (category_present) {
            // The code takes the three columns from the category column on;
            // the line is cut or padded up to them.
            const std::size_t keep = static_cast<std::size_t>(pass.category_column - 1);
            written.assign(out.substr(0, keep));
            written.resize(keep, kBlank);
            written.append(pass.category_code);
            out = written;
          }
          write_line(out);
          continuation.entry_written();
        };
        // Takes the candidates of a batch, for names in `name_case`: known
        // before the loop, so that recognition is made for it alone.
        // The counter reaches each line before anything is added or written
        // for it, so that a failure there shows the count up to it.
        const auto take_candidates = [&](const LineBatch& batch, std::int64_t first_number,
                                         auto name_case) {
          const auto number_of = [&](std::uint32_t start) {
            return first_number + static_cast<std::int64_t>(batch.number(start));
          };
          for (std::size_t i = 0; i < batch.candidates; ++i) {
            const std::uint32_t start = batch.starts[i];
            const char* cut = batch.bytes + start + column_offset;
            NameKey key;
            const bool entry = recognize_entry(line_head(cut), 1, name_case, key);
            if (continuation.open()) {
              // A line between this one and the last looked at ends it.
              const std::int64_t number = number_of(start);
              if (number != next_looked_at) continuation.end();
              next_looked_at = number + 1;
              if (!entry) {
                const std::string_view line = whole_line(batch.bytes + start);
                if (continuation.continues(line, pass.start_column)) {
                  count_through(number);
                  write_line(whole_line(cut));
                }
                continue;
              }
            }
            if (!entry) continue;
            continuation.end();
            if (index.find_key(key)) continue;
            count_through(number_of(start));
            add_and_write(key, whole_line(cut));
            next_looked_at = lines_counted;
          }
        };
        while (true) {
          // What the pass has shown reaches the console before a read that
          // may wait, so a slow list shows how far it has come.
          if (!list.next_line_buffered()) counter.flush_before_read(list.input_may_wait());
          const LineBatch batch = list.read_lines(rule);
          if (batch.lines == 0) {
            if (list.end_of_file()) break;
            const std::string_view line = list.read_line();
            counter.count_line();
            ++lines_counted;
            next_looked_at = lines_counted;
            NameKey key;
            if (!recognize_entry_copied(line, pass.start_column, pass.name_case, key)) {
              if (continuation.continues(line, pass.start_column)) {
                write_line(cut_line(line, pass.start_column));
              }
              continue;
            }
            continuation.end();
            if (!index.find_key(key)) add_and_write(key, cut_line(line, pass.start_column));
            continue;
          }
          const std::int64_t first_number = lines_counted;
          if (pass.name_case == NameCase::kAnyCase) {
            take_candidates(batch, first_number,
                            std::integral_constant<NameCase, NameCase::kAnyCase>());
          } else {
            take_candidates(batch, first_number,
                            std::integral_constant<NameCase, NameCase::kUpperOnly>());
          }
          // Lines after the last one looked at end any continuation.
          if (next_looked_at != first_number + static_cast<std::int64_t>(batch.lines)) {
            continuation.end();
          }
          count_through(first_number + static_cast<std::int64_t>(batch.lines) - 1);
          next_looked_at = lines_counted;
        }
      },
      [&](const Failure& failure) {
        const FileUse use = failure.file() != nullptr ? failure.file_use() : FileUse::kReading;
        const std::string& name = use == FileUse::kWriting ? *failure.file() : list.name();
        cut_short = cuts_list_short(failure, list, pass.mode);
        console.put_text(kError);
        console.put_number(failure.number());
        if (cut_short) {
          diagnose_cut_short_list(name, static_cast<long>(lines_counted + 1), failure);
        } else {
          diagnose_failure(failure, use, name);
        }
        console.put_text(use == FileUse::kWriting ? kWhileWriting : kWhileReading);
        console.put_line(name);
        if (cut_short) {
          console.put_line(kSkippingRest);
          return;
        }
        console.put_line(kAborting);
        end_run(ExitStatus::kFailure);
      });

  set_step_label(step::kScanEnd);
  list.close();
  if (cut_short) {
    set_step_label(step::kDriver);
    return false;
  }
  if (pass.mode == ScanMode::kComparing) {
    console.put_text(kNewCountLabel);
    console.put_number_line(total_new_entries - count_at_start);
  } else {
    console.put_line("");
  }
  set_step_label(step::kDriver);
  return true;
}

}  // namespace novrak
