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
#include "textio/files/text_channel.h"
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

// "Error <n> while reading|writing <name>", then "Aborting...", and the run
// ends.
[[noreturn]] void report_scan_failure(Console& console, const Failure& failure, FileUse use,
                                      const TextChannel& file) {
  console.put_text(kError);
  console.put_number(failure.number());
  diagnose_failure(failure, use, file.name());
  console.put_text(use == FileUse::kWriting ? kWhileWriting : kWhileReading);
  console.put_line(file.name());
  console.put_line(kAborting);
  end_run(ExitStatus::kFailure);
}

}  // namespace

void scan_list(TextReader& list, TextWriter* new_files, Console& console, NameIndex& index,
               const ScanPass& pass, std::int64_t& total_new_entries) {
  const std::int64_t count_at_start = total_new_entries;
  const bool category_present = !pass.category_code.empty();
  const int category_end_column =
      static_cast<int>(pass.category_code.size()) + pass.category_column - 1;
  if (category_end_column > INT16_MAX) raise_failure(FailureCode::kOverflow);
  const int column = progress_column(console);
  std::string written;
  Continuation continuation(pass.keep_continuations && pass.mode == ScanMode::kComparing);
  // Set when the failure the trap takes arose while a line was written: that
  // is a failure of the new-files list, every other one of the list.
  bool writing_failed = false;
  const auto write_line = [&](std::string_view line) {
    try {
      new_files->write_text(line, true);
    } catch (const Failure&) {
      writing_failed = true;
      throw;
    }
  };

  run_trapped(
      Trap::kScan,
      [&] {
        LineCounter counter = console.line_counter(column);
        set_step_label(step::kScanBody);
        while (true) {
          // What the pass has shown reaches the console before a read that
          // may wait, so a slow list shows how far it has come.
          if (!list.next_line_buffered()) counter.flush_before_read(list.input_may_wait());
          if (list.end_of_file()) break;
          const std::string_view line = list.read_line();
          counter.count_line();
          const auto entry = recognize_entry(line, pass.start_column, pass.name_case);
          if (!entry) {
            if (continuation.continues(line, pass.start_column)) {
              write_line(cut_line(line, pass.start_column));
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
          write_line(out);
          continuation.entry_written();
        }
      },
      [&](const Failure& failure) {
        if (writing_failed) report_scan_failure(console, failure, FileUse::kWriting, *new_files);
        report_scan_failure(console, failure, FileUse::kReading, list);
      });

  set_step_label(step::kScanEnd);
  list.close();
  if (pass.mode == ScanMode::kComparing) {
    console.put_text(kNewCountLabel);
    console.put_number_line(total_new_entries - count_at_start);
  } else {
    console.put_line("");
  }
  set_step_label(step::kDriver);
}

}  // namespace novrak
