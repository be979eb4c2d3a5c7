#include "scan/scan_pass.h"

#include <string>

#include "failure/failure.h"
#include "failure/run_end.h"
#include "failure/trap.h"
#include "scan/entry_recognition.h"
#include "scan/name_index.h"
#include "textio/console.h"
#include "textio/interrupt.h"
#include "textio/line_counter.h"
#include "textio/text.h"
#include "textio/text_files.h"

namespace novrak {
namespace {

constexpr std::string_view kNewCountLabel = "  # new";
constexpr std::string_view kError = "Error ";
constexpr std::string_view kWhileReading = " while reading ";
constexpr std::string_view kWhileWriting = " while writing ";
constexpr std::string_view kAborting = "Aborting...";

std::int16_t wrapping_add(std::int16_t value, int delta) {
  return static_cast<std::int16_t>(value + delta);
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

[[noreturn]] void report_scan_failure(Console& console, const ScanPass& pass,
                                      const Failure& failure) {
  // A read from a pipe or device cut short by Ctrl+C or a termination
  // signal is the operator's break, not a fault of the list.
  break_if_interrupted(console);
  console.put_text(kError);
  console.put_number(static_cast<std::int16_t>(failure.number()));
  if (failure.label() == step::kScanWrite) {
    console.put_text(kWhileWriting);
    console.put_line(pass.new_files_name);
  } else {
    console.put_text(kWhileReading);
    console.put_line(pass.file_being_read);
  }
  console.put_line(kAborting);
  end_run(ExitStatus::kFailure);
}

}  // namespace

void scan_list(TextFiles& files, Console& console, NameIndex& index, const ScanPass& pass,
               std::int16_t& total_new_entries) {
  const std::int16_t count_at_start = total_new_entries;
  const bool category_present = !pass.category_code.empty();
  const int category_end_column =
      static_cast<int>(pass.category_code.size()) + pass.category_column - 1;
  if (category_end_column > INT16_MAX) raise_failure(FailureCode::kOverflow);
  const int column = progress_column(console);
  std::string written;

  run_trapped(
      Trap::kScan,
      [&] {
        LineReader& list = files.reader(kInputChannel);
        LineCounter counter = console.line_counter(column);
        // An entry whose name the index does not know yet.
        const auto take_new_entry = [&](const NameKey& key, std::string_view cut) {
          index.add_key(key);
          if (pass.mode == ScanMode::kIndexing) return;
          total_new_entries = wrapping_add(total_new_entries, 1);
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
          set_step_label(step::kDriver);
          if (list.end_of_file()) break;
          if (interrupt_requested()) {
            counter.show();
            take_break_path(console);
          }
          set_step_label(step::kScanBody);
          const std::string_view line = list.read_line();
          counter.count_line();
          const auto entry = recognize_entry(line, pass.start_column);
          if (!entry) continue;
          if (index.find_key(entry->key)) continue;
          take_new_entry(entry->key, entry->cut_line);
        }
      },
      [&](const Failure& failure) { report_scan_failure(console, pass, failure); });

  set_step_label(step::kScanWrite);
  files.close_channel(kInputChannel);
  if (pass.mode == ScanMode::kComparing) {
    console.put_text(kNewCountLabel);
    console.put_number_line(wrapping_add(total_new_entries, -count_at_start));
  } else {
    console.put_line("");
  }
  set_step_label(step::kDriver);
}

}  // namespace novrak
