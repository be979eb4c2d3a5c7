#include "scan/scan_pass.h"

#include <string>

#include "failure/diagnostics.h"
#include "failure/failure.h"
#include "failure/run_end.h"
#include "failure/trap.h"
#include "scan/continuation.h"
#include "scan/entry_recognition.h"
#include "scan/name_index.h"
#include "textio/console/console.h"
#include "textio/console/line_counter.h"
#include "textio/files/text_files.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr std::string_view kNewCountLabel = "  # new";
constexpr std::string_view kError = "Error ";
constexpr std::string_view kWhileReading = " while reading ";
constexpr std::string_view kWhileWriting = " while writing ";
constexpr std::string_view kAborting = "Aborting...";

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

// Writes one line to the new-files list; a failure is one while writing it.
void write_line(TextFiles& files, std::string_view line) {
  set_step_label(step::kScanWrite);
  files.write_text(kOutputChannel, line, true);
  set_step_label(step::kScanBody);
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
  Continuation continuation(pass.keep_continuations && pass.mode == ScanMode::kComparing);

  run_trapped(
      Trap::kScan,
      [&] {
        LineCounter counter = console.line_counter(column);
        // Only the writing of a line carries a label of its own: the scan
        // trap tells a failure while writing from one while reading by it.
        set_step_label(step::kScanBody);
        while (true) {
          // What the pass has shown reaches the console before a read that
          // may wait, so a slow list shows how far it has come.
          if (!files.next_line_buffered(kInputChannel)) {
            counter.flush_before_read(files.input_may_wait(kInputChannel));
          }
          if (files.end_of_file(kInputChannel)) break;
          const std::string_view line = files.read_line(kInputChannel);
          counter.count_line();
          const auto entry = recognize_entry(line, pass.start_column, pass.name_case);
          if (!entry) {
            if (continuation.continues(line, pass.start_column)) {
              write_line(files, cut_line(line, pass.start_column));
            }
            continue;
          }
          continuation.entry_seen();
          if (index.find_key(entry->key)) continue;
          index.add_key(entry->key);
          if (pass.mode == ScanMode::kIndexing) continue;
          ++total_new_entries;
          std::string_view out = entry->cut_line;
          if (category_present) {
            // The code takes the three columns from the category column on;
            // the line is cut or padded up to them.
            const std::size_t keep = static_cast<std::size_t>(pass.category_column - 1);
            written.assign(out.substr(0, keep));
            written.resize(keep, kBlank);
            written.append(pass.category_code);
            out = written;
          }
          write_line(files, out);
          continuation.entry_written();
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
