#include "scan/scan_pass.h"

#include <algorithm>
#include <string>

#include "failure/diagnostics.h"
#include "failure/failure.h"
#include "failure/run_end.h"
#include "failure/trap.h"
#include "scan/entry_recognition.h"
#include "scan/name_index.h"
#include "textio/console/console.h"
#include "textio/console/line_counter.h"
#include "textio/files/block_pass.h"
#include "textio/files/text_files.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr std::string_view kNewCountLabel = "  # new";
constexpr std::string_view kError = "Error ";
constexpr std::string_view kWhileReading = " while reading ";
constexpr std::string_view kWhileWriting = " while writing ";
constexpr std::string_view kAborting = "Aborting...";

// The candidates whose keys are looked up together.
constexpr std::size_t kGroup = 8;

// The column of the progress counter: one after the text before the pass. On
// a row with no room left after that text the counter starts a fresh row.
int progress_column(Console& console) {
  if (console.row_full()) {
    console.end_line();
    return 2;
  }
  return console.cursor_column() + 1;
}

[[noreturn]] void report_scan_failure(Console& console, const ScanPass& pass,
                                      const Failure& failure) {
  console.put_text(kError);
  console.put_number(failure.number());
  if (failure.label() == step::kScanWrite) {
    diagnose_failure(failure, FileUse::kWriting, pass.new_files_name);
    console.put_text(kWhileWriting);
    console.put_line(pass.new_files_name);
  } else {
    diagnose_failure(failure, FileUse::kReading, pass.file_being_read);
    console.put_text(kWhileReading);
    console.put_line(pass.file_being_read);
  }
  console.put_line(kAborting);
  end_run(ExitStatus::kFailure);
}

}  // namespace

void scan_list(TextFiles& files, Console& console, NameIndex& index, const ScanPass& pass,
               std::int64_t& total_new_entries) {
  const std::int64_t count_at_start = total_new_entries;
  const bool category_present = !pass.category_code.empty();
  const int category_end_column =
      static_cast<int>(pass.category_code.size()) + pass.category_column - 1;
  if (category_end_column > INT16_MAX) raise_failure(FailureCode::kOverflow);
  const int column = progress_column(console);
  std::string written;

  run_trapped(
      Trap::kScan,
      [&] {
        LineCounter counter = console.line_counter(column);
        // The lines come many at a time, with the candidates for entries
        // among them listed; the others can be no entries. A line that the
        // block pass leaves (one with a NUL, one across a block) comes alone.
        const CandidateRule rule(entry_bytes::kMayStartEntry, pass.start_column);
        const std::size_t column_offset = rule.column - 1;
        // Only the writing of a line carries a label of its own: the scan
        // trap tells a failure while writing from one while reading by it.
        set_step_label(step::kScanBody);
        // Adds a new name and, when comparing, writes the entry's cut line.
        const auto add_and_write = [&](const NameKey& key, std::string_view cut) {
          index.add_key(key);
          if (pass.mode == ScanMode::kIndexing) return;
          ++total_new_entries;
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
          set_step_label(step::kScanWrite);
          files.write_text(kOutputChannel, out, true);
          set_step_label(step::kScanBody);
        };
        while (true) {
          // What the pass has shown reaches the console before a read that
          // may wait, so a slow list shows how far it has come.
          if (!files.next_line_buffered(kInputChannel)) {
            counter.flush_before_read(files.input_may_wait(kInputChannel));
          }
          const LineBatch batch = files.read_lines(kInputChannel, rule);
          if (batch.lines == 0) {
            if (files.end_of_file(kInputChannel)) break;
            const std::string_view line = files.read_line(kInputChannel);
            counter.count_line();
            const auto entry = recognize_entry(line, pass.start_column);
            if (entry && !index.find_key(entry->key)) add_and_write(entry->key, entry->cut_line);
            continue;
          }
          // The counter reaches each line before its entry is added or
          // written, so that a failure there shows the count up to it.
          long counted = 0;
          LineNumbers numbers = batch.numbers();
          // The candidates go in groups: first each one's name is found and
          // the place of its key in the index is loaded, then the keys are
          // looked up and added in order, so that the lookups wait for the
          // memory once per group, not once per entry.
          for (std::size_t first = 0; first < batch.candidates; first += kGroup) {
            const std::size_t group = std::min(kGroup, batch.candidates - first);
            NameKey keys[kGroup];
            bool recognized[kGroup];
            for (std::size_t j = 0; j < group; ++j) {
              const char* cut = batch.bytes + batch.starts[first + j] + column_offset;
              const auto entry = recognize_entry(line_head(cut), 1);
              recognized[j] = entry.has_value();
              if (entry) {
                keys[j] = entry->key;
                index.prefetch(keys[j]);
              }
            }
            for (std::size_t j = 0; j < group; ++j) {
              if (!recognized[j] || index.find_key(keys[j])) continue;
              const std::uint32_t start = batch.starts[first + j];
              const long through = static_cast<long>(numbers.number(start)) + 1;
              counter.count_lines(through - counted);
              counted = through;
              add_and_write(keys[j], whole_line(batch.bytes + start + column_offset));
            }
          }
          counter.count_lines(static_cast<long>(batch.lines) - counted);
        }
      },
      [&](const Failure& failure) { report_scan_failure(console, pass, failure); });

  set_step_label(step::kScanWrite);
  files.close_channel(kInputChannel);
  if (pass.mode == ScanMode::kComparing) {
    console.put_text(kNewCountLabel);
    console.put_number_line(total_new_entries - count_at_start);
  } else {
    console.put_line("");
  }
  set_step_label(step::kDriver);
}

}  // namespace novrak
