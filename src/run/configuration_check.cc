#include "run/configuration_check.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "run/configuration.h"
#include "run/diagnostic_line.h"
#include "run/list_patterns.h"
#include "run/run_messages.h"
#include "run/run_settings.h"
#include "run/same_file.h"
#include "textio/files/file_system.h"
#include "textio/files/name_resolution.h"
#include "textio/files/text_files.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr std::string_view kCheckRequest = "--CHECK";
constexpr std::string_view kNeverUsed = " before the first /ADDLIST=, never used";
constexpr std::string_view kCannotBeListed = "a directory cannot be listed";
constexpr std::string_view kCannotBeExpanded = "cannot be expanded";
constexpr std::string_view kTooManyLists = "too many lists once the patterns are expanded: ";
constexpr std::string_view kSameFileAs = "the same file as ";
constexpr std::string_view kLine = " line ";
constexpr std::string_view kAndLine = " and line ";
constexpr std::string_view kBothRead = " both read ";
constexpr std::string_view kReads = " reads ";
constexpr std::string_view kTwice = " twice; the second time adds nothing";
constexpr std::string_view kFilesAmongThem = " files, among them ";
constexpr std::string_view kAddsNothing = " adds nothing";
constexpr std::string_view kFromIt = " from it";
constexpr std::string_view kFromThem = " from them";
constexpr std::string_view kPassesOver = " passes over ";
constexpr std::string_view kMore = ", ...";
constexpr std::size_t kPassedOverShown = 3;
constexpr std::string_view kCannotBeCreated = "cannot be created";
constexpr std::string_view kCutShort = "cut short";
constexpr std::string_view kRunAborts = ", the run aborts";

// "1 list", "2 lists"
std::string counted(std::size_t count, std::string_view noun) {
  std::string text = std::to_string(count) + " " + std::string(noun);
  if (count != 1) text += 's';
  return text;
}

class Check {
 public:
  Check(FileSystem& file_system, const CommandLine& command_line)
      : file_system_(file_system), files_(file_system), settings_(settings_of(command_line)) {}

  CheckReport run() {
    if (read_configuration_file()) {
      patterns_ = list_patterns_of(settings_);
      expand_patterns();
      try_master_list();
      try_lists();
      try_new_files_list();
    }
    report_.text += counted(settings_.list_count() + archive_lists_, "list") + ", " +
                    counted(report_.problems, "problem") + "\n";
    return std::move(report_);
  }

 private:
  // Names and lines copied into a problem may hold any byte: escaped, each
  // problem stays one line and sends nothing to a terminal.
  void problem(std::string_view text) {
    report_.text += escape_control_bytes(text);
    report_.text += '\n';
    ++report_.problems;
  }

  void line_problem(long line_number, std::string_view text) {
    problem(configuration_line_text(settings_.configuration_name, line_number, text));
  }

  // False when the file cannot be opened: then that is the only problem.
  bool read_configuration_file() {
    TextReader* configuration = nullptr;
    try {
      configuration = &files_.open_input(settings_.configuration_name);
    } catch (const Failure& failure) {
      problem(missing_configuration_text(settings_.configuration_name, failure));
      return false;
    }
    ConfigurationReader reader(settings_, [&](long line_number, const std::string& text) {
      line_problem(line_number, text);
    });
    long line_number = 1;
    try {
      for (; !configuration->end_of_file(); ++line_number) {
        check_line(reader, line_number, configuration->read_line());
      }
    } catch (const Failure& failure) {
      line_problem(line_number, failure_description(failure));
    }
    close(*configuration);
    return true;
  }

  void check_line(ConfigurationReader& reader, long line_number, std::string_view line) {
    const std::optional<Keyword> keyword = line_keyword(line);
    if ((keyword == Keyword::kHeader || keyword == Keyword::kDirStartColumn) &&
        settings_.list_count() == 0) {
      line_problem(line_number, std::string(keyword_spelling(*keyword)) + std::string(kNeverUsed));
    }
    try {
      reader.read_line(line_number, line);
    } catch (const Failure& failure) {
      line_problem(line_number, failure_description(failure));
    }
  }

  void expand_patterns() {
    try {
      expand_list_patterns(
          file_system_, settings_,
          [&](const ListEntry& pattern, const Failure& failure) {
            unlisted_patterns_.insert(pattern.path);
            const bool bad_name = failure.code() == FailureCode::kBadFileName;
            problem(open_failure_text(pattern.path, failure,
                                      bad_name ? kCannotBeExpanded : kCannotBeListed));
          },
          [&](const ListEntry& pattern, const std::vector<std::string>& names) {
            line_problem(pattern.line_number, passed_over_text(pattern.path, names));
          });
    } catch (const Failure& failure) {
      problem(settings_.configuration_name + ": " + std::string(kTooManyLists) +
              failure_description(failure));
    }
  }

  // The master list is read to its end as the indexing pass reads it: a
  // line it cannot read ends a run, so it is named with its line. A master
  // list that is a pipe or a device is left unopened, as a list is.
  void try_master_list() {
    if (is_pipe_or_device(settings_.master_name)) return;
    TextReader* master = nullptr;
    try {
      master = &files_.open_input(settings_.master_name);
    } catch (const Failure& failure) {
      problem(missing_master_text(settings_.master_name, failure));
      return;
    }
    if (const std::optional<std::pair<long, Failure>> failed = first_failing_line(*master)) {
      problem(
          configuration_line_text(master->name(), failed->first,
                                  failure_description(failed->second) + std::string(kRunAborts)));
    }
    close(*master);
  }

  // Each list that cannot be opened, each pattern left without a match, each
  // pair of configuration lines whose lists reach the same file, and each
  // list that a run would cut short. A pipe or a device is not opened: that
  // would take a writer's data, or wait for one.
  void try_lists() {
    FileKeySet earlier;
    std::map<std::string, long> line_of_earlier;  // by the name `earlier` holds
    std::map<long, SameFiles> same_files;         // by the later line
    std::map<long, int> lists_of_line;            // those that could be opened
    for (std::size_t i = 1; i < settings_.lists.size(); ++i) {
      const ListEntry& entry = settings_.lists[i];
      const std::string& path = entry.path;
      if (is_list_pattern(path)) {
        // Either a pattern that matched nothing, or members inside an archive.
        if (unlisted_patterns_.contains(path)) continue;
        ListFile* members = open_list_file(entry, false);
        if (members == nullptr) {
          problem(unmatched_pattern_text(path));
          continue;
        }
        read_lists(path, *members);
        close(*members);
        continue;
      }
      if (is_pipe_or_device(path)) continue;
      ListFile* list = open_list_file(entry, true);
      if (list == nullptr) continue;
      ++lists_of_line[entry.line_number];
      const FileKey key = file_key(file_system_, path);
      if (const std::string* first = earlier.find(key)) {
        same_files[entry.line_number].add(line_of_earlier[*first], *first);
      } else {
        earlier.add(key, path);
        line_of_earlier.emplace(path, entry.line_number);
        read_lists(path, *list);
      }
      close(*list);
    }
    for (const auto& [line, repeats] : same_files) {
      for (const auto& [earlier_line, files] : repeats.by_earlier_line) {
        const bool adds_nothing = repeats.count == lists_of_line[line];
        problem(same_files_text(line, earlier_line, files, adds_nothing));
      }
    }
  }

  bool is_pipe_or_device(const std::string& path) {
    try {
      return file_system_.is_pipe_or_device(resolve_name(path));
    } catch (const Failure&) {
      return false;  // the opening meets the same failure and reports it
    }
  }

  // The lists of the file `list` names; null when it cannot be opened, which
  // is a problem when `report_missing`. An empty name would name nothing: its
  // line says which it is.
  ListFile* open_list_file(const ListEntry& list, bool report_missing) {
    try {
      return &files_.open_list(list.path);
    } catch (const Failure& failure) {
      if (!report_missing) return nullptr;
      if (list.path.empty()) {
        line_problem(list.line_number, unnamed_list_text(failure));
      } else {
        problem(skipped_list_text(list.path, failure));
      }
      return nullptr;
    }
  }

  // Reads each list of the file as a run's comparing pass reads it. An
  // archive's text members count as lists of their own.
  void read_lists(const std::string& path, ListFile& file) {
    if (file.is_archive()) return read_members(path, file);
    if (TextReader* list = file.next_list()) read_to_end(*list);
  }

  void read_members(const std::string& path, ListFile& archive) {
    long members = 0;
    for (;;) {
      TextReader* member = nullptr;
      try {
        member = archive.next_list();
      } catch (const Failure& failure) {
        problem(open_failure_text(archive.name(), failure, kCutShort));
        break;
      }
      if (member == nullptr) break;
      ++members;
      read_to_end(*member);
    }
    // A member named but not there is a list not found; a pattern of
    // members that matches none, like an empty archive, no list at all.
    const std::string& pattern = archive.member_pattern();
    if (members == 0 && !pattern.empty() && !is_list_pattern(pattern)) {
      problem(
          skipped_list_text(path, Failure(FailureCode::kFileNotFound, current_step_label(), {})));
      return;
    }
    archive_lists_ += members - 1;
  }

  // Reads `list` as a run's comparing pass reads it, and reports the line
  // where reading it fails.
  void read_to_end(TextReader& list) {
    if (const std::optional<std::pair<long, Failure>> failed = first_failing_line(list)) {
      problem(cut_short_list_text(list.name(), failed->first, failed->second));
    }
  }

  // Reads `file` as a run's pass reads it: the line where reading fails and
  // the failure, or nothing when it reads to its end.
  static std::optional<std::pair<long, Failure>> first_failing_line(TextReader& file) {
    long line_number = 1;
    try {
      for (; !file.end_of_file(); ++line_number) file.read_line();
    } catch (const Failure& failure) {
      return std::pair<long, Failure>(line_number, failure);
    }
    return std::nullopt;
  }

  // The lists of one configuration line that reach files read before.
  struct SameFiles {
    struct Files {
      int count = 0;
      std::string first;
    };
    void add(long earlier_line, const std::string& name) {
      Files& files = by_earlier_line[earlier_line];
      if (files.count++ == 0) files.first = name;
      ++count;
    }
    std::map<long, Files> by_earlier_line;
    int count = 0;
  };

  // "NOVRAK.CFG line 12 and line 7 both read C:\A\FILES.BBS; line 12 adds
  // nothing", with "302 files, among them C:\A\FILES.BBS" for more than one,
  // and " from it" or " from them" when line 12 adds other files; "NOVRAK.CFG
  // line 7 reads C:\A\FILES.BBS twice; the second time adds nothing" for one
  // line that reaches a file by two names.
  std::string same_files_text(long line, long earlier_line, const SameFiles::Files& files,
                              bool adds_nothing) const {
    const std::string line_text = std::string(kLine) + std::to_string(line);
    std::string what = files.first;
    if (files.count > 1) what = std::to_string(files.count) + std::string(kFilesAmongThem) + what;
    std::string text = settings_.configuration_name + line_text;
    if (line == earlier_line) return text + std::string(kReads) + what + std::string(kTwice);
    text += std::string(kAndLine) + std::to_string(earlier_line) + std::string(kBothRead) + what +
            ";" + line_text + std::string(kAddsNothing);
    if (!adds_nothing) text += files.count > 1 ? kFromThem : kFromIt;
    return text;
  }

  // "C:\CDROM\*.LST passes over 4 files: A, B, C, ..."
  static std::string passed_over_text(std::string_view pattern,
                                      const std::vector<std::string>& names) {
    std::string text =
        std::string(pattern) + std::string(kPassesOver) + counted(names.size(), "file");
    for (std::size_t i = 0; i < names.size() && i < kPassedOverShown; ++i) {
      text += i == 0 ? ": " : ", ";
      text += names[i];
    }
    if (names.size() > kPassedOverShown) text += kMore;
    return text;
  }

  // A new-files list that is an input, or that a pattern matches (each such
  // pattern at its line), fails as a run would; otherwise it must be one
  // that can be created or written.
  void try_new_files_list() {
    const std::string& name = settings_.new_files_name;
    const Failure already_open(FailureCode::kFileAlreadyOpen, current_step_label(), {});
    if (const std::optional<std::string> input =
            input_reached_by_new_files(file_system_, settings_)) {
      problem(open_failure_text(name, already_open, std::string(kSameFileAs) + *input));
      return;
    }
    const std::vector<ListEntry> matching =
        patterns_matching_new_files(file_system_, patterns_, settings_);
    for (const ListEntry& pattern : matching) {
      line_problem(pattern.line_number,
                   open_failure_text(name, already_open, matched_by_pattern_text(pattern.path)));
    }
    if (!matching.empty()) return;
    try {
      file_system_.probe_for_write(resolve_name(name));
    } catch (const Failure& failure) {
      if (files_.reaches_into_archive(name)) {
        const Failure bad_name(FailureCode::kBadFileName, current_step_label(), {});
        problem(open_failure_text(name, bad_name, kCannotBeCreated));
      } else {
        problem(open_failure_text(name, failure, kCannotBeCreated));
      }
    }
  }

  // A failure while closing a file only read is no problem of the run's.
  template <typename File>
  static void close(File& file) {
    try {
      file.close();
    } catch (const Failure&) {
    }
  }

  FileSystem& file_system_;
  TextFiles files_;
  RunSettings settings_;
  std::vector<ListEntry> patterns_;  // as configured, before expansion
  std::set<std::string> unlisted_patterns_;
  long archive_lists_ = 0;  // members counted beyond the one list per archive
  CheckReport report_;
};

}  // namespace

std::optional<std::string> check_request(std::string_view tail) {
  if (!tail.starts_with(kCheckRequest)) return std::nullopt;
  std::string_view rest = tail.substr(kCheckRequest.size());
  // The request must be a whole word: "--CHECKX" is no request, while "--CHECK  /B A.CFG" gives
  // "/B A.CFG". A bare "--CHECK" gives an empty tail, which differs from no request at all.
  if (!rest.empty() && rest.front() != kBlank) return std::nullopt;
  return std::string(strip_leading(rest, kBlank));
}

CheckReport check_configuration(FileSystem& file_system, const CommandLine& command_line) {
  return Check(file_system, command_line).run();
}

}  // namespace novrak
