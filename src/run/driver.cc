#include "run/driver.h"

#include <string>
#include <vector>

#include "category/category_code.h"
#include "failure/failure.h"
#include "failure/out_of_memory.h"
#include "failure/run_end.h"
#include "failure/trap.h"
#include "run/configuration.h"
#include "run/list_patterns.h"
#include "run/run_messages.h"
#include "run/run_settings.h"
#include "run/run_totals.h"
#include "run/same_file.h"
#include "run/summary.h"
#include "scan/name_index.h"
#include "scan/scan_pass.h"
#include "textio/console/console.h"
#include "textio/console/line_counter.h"
#include "textio/files/text_files.h"
#include "textio/interrupt.h"

namespace novrak {
namespace {

constexpr std::string_view kMissingConfiguration = "Missing configuration file ";
constexpr std::string_view kMissingMaster = "Missing master file list ";
constexpr std::string_view kIndexing = "Indexing ";
constexpr std::string_view kProcessing = "Processing BBS list ";
constexpr std::string_view kSkipping = " not found - skipping";
constexpr std::string_view kNoLists = " holds no lists";
constexpr std::string_view kDamaged = " damaged - skipping the rest";
constexpr std::string_view kNewCountLabel = "  # new";
constexpr std::string_view kError = "Error ";
constexpr std::string_view kWhileReading = " while reading ";
constexpr std::string_view kWhileWriting = " while writing ";
constexpr std::string_view kAborting = "Aborting...";
constexpr std::string_view kSkippingRest = "Skipping the rest of this list";

// Never returns, so the callers may dereference their reader right after the trap: a null one
// cannot get past this.
[[noreturn]] void report_missing(Console& console, std::string_view message,
                                 std::string_view name) {
  console.put_text(message);
  console.put_line(name);
  end_run(ExitStatus::kFailure);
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

class Run {
 public:
  Run(FileSystem& file_system, TextFiles& files, Console& console, const CommandLine& command_line)
      : file_system_(file_system),
        files_(files),
        console_(console),
        settings_(settings_of(command_line)) {}

  void read_configuration_file() {
    TextReader* configuration = nullptr;
    run_trapped(
        Trap::kConfiguration,
        [&] { configuration = &files_.open_input(settings_.configuration_name); },
        [&](const Failure& failure) {
          diagnose_missing_configuration(settings_.configuration_name, failure);
          report_missing(console_, kMissingConfiguration, settings_.configuration_name);
        });
    inputs_read_.push_back(configuration->identity());
    on_file(FileUse::kReading, settings_.configuration_name, [&] {
      read_configuration(*configuration, settings_);
      configuration->close();
    });
    patterns_ = list_patterns_of(settings_);
    expand_list_patterns(file_system_, settings_);
  }

  void index_master_list() {
    TextReader* master = nullptr;
    run_trapped(
        Trap::kMaster, [&] { master = &files_.open_input(settings_.master_name); },
        [&](const Failure& failure) {
          diagnose_missing_master(settings_.master_name, failure);
          report_missing(console_, kMissingMaster, settings_.master_name);
        });
    inputs_read_.push_back(master->identity());
    on_file(FileUse::kReading, settings_.master_name, [&] {
      console_.put_line("");
      console_.start_pass_row();
      console_.put_text(kIndexing);
      console_.put_text(settings_.master_name);
      ScanPass pass;
      pass.mode = ScanMode::kIndexing;
      pass.start_column = settings_.master_start_column;
      pass.name_case = name_case();
      (void)scan(*master, nullptr, pass);
    });
  }

  // The new-files list is refused by name first; then, opened without being
  // cut, as the file it turned out to be: the configuration and the master
  // list as they were read, every input as its name reaches it now.
  void compare_lists() {
    on_file(FileUse::kOpening, settings_.new_files_name, [&] {
      std::vector<FileIdentity> inputs = refuse_input_as_new_files(file_system_, settings_);
      refuse_pattern_matching_new_files(refused_, file_system_, patterns_, settings_);
      inputs.insert(inputs.end(), inputs_read_.begin(), inputs_read_.end());
      new_files_ = &files_.open_output(settings_.new_files_name, inputs);
    });
    for (std::size_t i = 1; i < settings_.lists.size(); ++i) {
      stop_if_interrupted();
      compare_list(settings_.lists[i]);
    }
  }

  // Writes what waits for the new-files list and closes it; a failure here
  // (a full disk) ends the run before anything is said of its totals.
  void close_new_files() {
    if (new_files_ != nullptr) new_files_->close();
  }

  const RunSettings& settings() const { return settings_; }
  bool lists_skipped() const { return totals_.lists_skipped > 0; }
  const RunTotals& totals() const { return totals_; }

 private:
  NameCase name_case() const {
    return settings_.any_case ? NameCase::kAnyCase : NameCase::kUpperOnly;
  }

  void compare_list(const ListEntry& list) {
    std::int16_t start_column = 1;
    ListFile* list_file = nullptr;
    run_trapped(
        Trap::kNotFound,
        [&] {
          start_column = list.start_column;
          list_file = &files_.open_list(list.path);
        },
        [&](const Failure& failure) {
          if (is_list_pattern(list.path)) {
            diagnose_unmatched_pattern(list.path);
          } else if (failure.code() == FailureCode::kFileAlreadyOpen) {
            // The list turned out to be the new-files list, left unread.
            diagnose_list_reaching_new_files(list.path, failure, settings_.new_files_name);
          } else if (list.path.empty()) {
            diagnose_configuration_line(settings_.configuration_name, list.line_number,
                                        unnamed_list_text(failure));
          } else {
            diagnose_skipped_list(list.path, failure);
          }
        });
    if (list_file == nullptr) return skip_list(list.path);
    bool any_list = false;
    bool damaged = false;
    while (TextReader* reader = next_list(*list_file, damaged)) {
      if (any_list) stop_if_interrupted();
      any_list = true;
      compare_one_list(list, *reader, start_column);
    }
    if (any_list || damaged) return;
    // An archive without text members, or without the one named.
    if (list_file->member_pattern().empty() || is_list_pattern(list_file->member_pattern())) {
      start_row(list.path);
      console_.put_line(kNoLists);
    } else {
      diagnose_skipped_list(list.path, Failure(FailureCode::kFileNotFound, current_step_label(),
                                               CodeLocation::of(__FILE__, __LINE__)));
      skip_list(list.path);
    }
  }

  // "Processing BBS list PATH" on a pass row of its own.
  void start_row(std::string_view path) {
    console_.start_pass_row();
    console_.put_text(kProcessing);
    console_.put_text(path);
  }

  void skip_list(std::string_view path) {
    ++totals_.lists_skipped;
    start_row(path);
    console_.put_line(kSkipping);
  }

  // The next list of the file; none once an archive's damage ends it, which
  // is told on the console and in a diagnostic.
  TextReader* next_list(ListFile& list_file, bool& damaged) {
    try {
      return list_file.next_list();
    } catch (const Failure& failure) {
      diagnose_failure(failure, FileUse::kReading, list_file.name());
      damaged = true;
      ++totals_.lists_skipped;
      start_row(list_file.name());
      console_.put_line(kDamaged);
      return nullptr;
    }
  }

  void compare_one_list(const ListEntry& list, TextReader& list_file, std::int16_t start_column) {
    start_row(list_file.name());
    CategoryCode code;
    // Left to the pass, the header line is written above the list's first
    // new entry, so a list that adds nothing leaves nothing.
    std::string pending_header;
    if (!list.header.empty()) {
      if (settings_.drop_empty_headers) {
        pending_header = header_line(list.header);
      } else {
        on_file(FileUse::kWriting, settings_.new_files_name,
                [&] { write_header_line(*new_files_, list.header); });
      }
      on_file(FileUse::kWriting, settings_.new_files_name,
              [&] { code = category_code(list.header, settings_.category_column); });
    }
    ScanPass pass;
    pass.mode = ScanMode::kComparing;
    pass.start_column = start_column;
    pass.category_code = code;
    pass.category_column = settings_.category_column;
    pass.name_case = name_case();
    pass.keep_continuations = settings_.multiline;
    pass.header_line = pending_header;
    on_file(FileUse::kReading, list_file.name(), [&] {
      if (scan(list_file, new_files_, pass)) {
        ++totals_.lists_read;
      } else {
        ++totals_.lists_skipped;  // cut short
      }
    });
  }

  // Runs the pass over `list` under the scan trap, closes it and ends the
  // console line with the count of new entries (comparing) or nothing more
  // (indexing). A failure in the pass shows "Error <n> while reading|writing
  // <name>"; one that cuts the list short then shows "Skipping the rest of
  // this list" and the pass returns false; any other one shows
  // "Aborting..." and ends the run.
  bool scan(TextReader& list, TextWriter* new_files, const ScanPass& pass) {
    check_category_column(pass);
    const int column = progress_column(console_);
    ScanFound found;
    bool cut_short = false;
    run_trapped(
        Trap::kScan,
        [&] {
          LineCounter counter = console_.line_counter(column);
          set_step_label(step::kScanBody);
          scan_list(list, new_files, counter, index_, pass, found);
        },
        [&](const Failure& failure) {
          cut_short = cuts_list_short(failure, list, pass.mode);
          report_scan_failure(failure, list, cut_short, found);
        });
    set_step_label(step::kScanEnd);
    list.close();
    totals_.new_entries += found.new_entries;
    if (!cut_short) {
      if (pass.mode == ScanMode::kComparing) {
        console_.put_text(kNewCountLabel);
        console_.put_number_line(found.new_entries);
      } else {
        console_.put_line("");
      }
    }
    set_step_label(step::kDriver);
    return !cut_short;
  }

  // "Error <n> while reading|writing <name>", then "Skipping the rest of
  // this list" for a list cut short, else "Aborting..." and the run ends.
  void report_scan_failure(const Failure& failure, const TextReader& list, bool cut_short,
                           const ScanFound& found) {
    const FileUse use = failure.file() != nullptr ? failure.file_use() : FileUse::kReading;
    const std::string& name = use == FileUse::kWriting ? *failure.file() : list.name();
    console_.put_text(kError);
    console_.put_number(failure.number());
    if (cut_short) {
      diagnose_cut_short_list(name, static_cast<long>(found.lines + 1), failure);
    } else {
      diagnose_failure(failure, use, name);
    }
    console_.put_text(use == FileUse::kWriting ? kWhileWriting : kWhileReading);
    console_.put_line(name);
    if (cut_short) {
      console_.put_line(kSkippingRest);
      return;
    }
    console_.put_line(kAborting);
    end_run(ExitStatus::kFailure);
  }

  FileSystem& file_system_;
  TextFiles& files_;
  Console& console_;
  RunSettings settings_;
  NameIndex index_;
  std::vector<ListEntry> patterns_;        // as configured, before expansion
  std::vector<FileIdentity> inputs_read_;  // the configuration and master list as opened
  TextWriter* new_files_ = nullptr;        // open from compare_lists on
  std::string refused_;                    // the new-files list as a pattern reaches it
  RunTotals totals_;
};

}  // namespace

void run_stages(FileSystem& file_system, TextFiles& files, Console& console,
                const CommandLine& command_line) {
  Run run(file_system, files, console, command_line);
  console.set_quiet(run.settings().quiet);
  try {
    out_of_memory_as_failure([&] {
      run.read_configuration_file();
      show_summary(console, run.settings());
      confirm_run(console, run.settings());
      stop_if_interrupted();
      run.index_master_list();
      run.compare_lists();
      stop_if_interrupted();
      run.close_new_files();
      if (run.settings().quiet) console.put_line(totals_line(run.totals()));
    });
  } catch (const Failure& failure) {
    // Told while the run's names, which the failure may point at, are there.
    diagnose_unhandled_failure(failure);
    throw;
  }
  if (run.lists_skipped()) end_run(ExitStatus::kListsSkipped);
}

}  // namespace novrak
