/*
 * Words the run's messages in layers, so that a diagnostic line and a report can share one text.
 * failure_description renders the failure, open_failure_text sets a name before it and a
 * consequence after it, and the functions for single events supply both. The diagnose_ functions
 * hand the result to write_diagnostic_line as a list of pieces. diagnose_failure and
 * diagnose_unhandled_failure build no std::string here, since program.cc also calls the latter
 * when memory has run out.
 */
#include "run/run_messages.h"

#include <charconv>
#include <string>

#include "run/configuration.h"
#include "run/diagnostic_line.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr std::string_view kSkipped = "skipped";
constexpr std::string_view kMissingConfiguration = "missing configuration file";
constexpr std::string_view kMissingMaster = "missing master file list";
constexpr std::string_view kNoMatch = ": no file matches, ";
constexpr std::string_view kReachesNewFiles = "reaches the new-files list ";
constexpr std::string_view kLine = " line ";
constexpr std::string_view kRestSkipped = ", rest of the list skipped";
constexpr std::string_view kNotAKeyword = "not a keyword, ignored: ";
constexpr std::string_view kHelpHint = "try 'novrak --help'";
constexpr char kOptionMark = '-';
constexpr std::string_view kDetailMark = ": ";

std::string_view verb(FileUse use) {
  switch (use) {
    case FileUse::kOpening:
      return "opening";
    case FileUse::kReading:
      return "reading";
    case FileUse::kWriting:
      return "writing";
    case FileUse::kClosing:
      return "closing";
  }
  // Reached only by a value with no case above; the empty word keeps the function returning on
  // every path.
  return "";
}

// The decimal digits of a number, held in place.
class Digits {
 public:
  // to_chars writes no terminating null and takes no memory, so end_ alone marks where the digits
  // stop. The longest 32-bit value, -2147483648, takes 11 of the 12 characters.
  explicit Digits(int number)
      : end_(std::to_chars(digits_, digits_ + sizeof digits_, number).ptr) {}
  // The view points into this object. A temporary in a call's argument list lives until the call
  // returns, which is long enough for write_diagnostic_line to read it.
  operator std::string_view() const { return {digits_, end_}; }

 private:
  char digits_[12];
  // Points into this object's own digits_, so an object is used where it is made and not copied.
  const char* end_;
};

}  // namespace

std::string open_failure_text(std::string_view name, const Failure& failure,
                              std::string_view consequence) {
  return std::string(name) + ": " + failure_description(failure) + ", " + std::string(consequence);
}

std::string skipped_list_text(std::string_view name, const Failure& failure) {
  return open_failure_text(name, failure, kSkipped);
}

std::string unnamed_list_text(const Failure& failure) {
  return skipped_list_text(keyword_spelling(Keyword::kAddList), failure);
}

std::string unmatched_pattern_text(std::string_view pattern) {
  return std::string(pattern) + std::string(kNoMatch) + std::string(kSkipped);
}

std::string configuration_line_text(std::string_view configuration, long line_number,
                                    std::string_view text) {
  return configuration_line_name(configuration, line_number) + ": " + std::string(text);
}

// The command line leaves blanks after the configuration's name where the
// switches after it stood; they are no part of the name a reader looks for.
std::string configuration_line_name(std::string_view configuration, long line_number) {
  return std::string(strip_trailing(configuration, kBlank)) + std::string(kLine) +
         std::to_string(line_number);
}

// The list's name goes through the configuration's line format, so it loses its trailing blanks
// too.
std::string cut_short_list_text(std::string_view name, long line_number, const Failure& failure) {
  return configuration_line_text(name, line_number,
                                 failure_description(failure) + std::string(kRestSkipped));
}

std::string not_a_keyword_text(std::string_view line) {
  return std::string(kNotAKeyword) + std::string(line);
}

std::string failure_description(const Failure& failure) {
  // The bracket stays open here so that a detail can go inside it; the return closes it in both
  // cases.
  std::string description =
      std::string(failure_text(failure.code())) + " (error " + std::to_string(failure.number());
  if (!failure.detail().empty())
    description += std::string(kDetailMark) + std::string(failure.detail());
  return description + ")";
}

std::string missing_configuration_text(std::string_view name, const Failure& failure) {
  return open_failure_text(name, failure, kMissingConfiguration);
}

std::string missing_master_text(std::string_view name, const Failure& failure) {
  return open_failure_text(name, failure, kMissingMaster);
}

void diagnose_skipped_list(std::string_view name, const Failure& failure) {
  write_diagnostic_line({skipped_list_text(name, failure)});
}

void diagnose_cut_short_list(std::string_view name, long line_number, const Failure& failure) {
  write_diagnostic_line({cut_short_list_text(name, line_number, failure)});
}

void diagnose_unmatched_pattern(std::string_view pattern) {
  write_diagnostic_line({unmatched_pattern_text(pattern)});
}

void diagnose_list_reaching_new_files(std::string_view name, const Failure& failure,
                                      std::string_view new_files) {
  // open_failure_text puts ", " before the consequence, so this one starts with its first word and
  // brings only the comma before "skipped".
  write_diagnostic_line({open_failure_text(
      name, failure,
      std::string(kReachesNewFiles) + std::string(new_files) + ", " + std::string(kSkipped))});
}

void diagnose_configuration_line(std::string_view configuration, long line_number,
                                 std::string_view text) {
  write_diagnostic_line({configuration_line_text(configuration, line_number, text)});
}

void diagnose_missing_configuration(std::string_view name, const Failure& failure) {
  write_diagnostic_line({missing_configuration_text(name, failure)});
  // The hint is a second call, hence a line of its own. An empty name has no first character and
  // gets none.
  if (name.starts_with(kOptionMark)) write_diagnostic_line({kHelpHint});
}

void diagnose_missing_master(std::string_view name, const Failure& failure) {
  write_diagnostic_line({missing_master_text(name, failure)});
}

void diagnose_failure(const Failure& failure, FileUse use, std::string_view name) {
  const bool detailed = !failure.detail().empty();
  // Unlike in failure_description, the detail comes last, after the name and outside the brackets.
  // Without a detail the last two pieces are empty and the line ends with the name.
  write_diagnostic_line({"error ", Digits(failure.number()), " (", failure_text(failure.code()),
                         ") while ", verb(use), " ", name, detailed ? kDetailMark : "",
                         failure.detail()});
}

void diagnose_unhandled_failure(const Failure& failure) {
  // file() is null when the failure names no file, so this test must come before the dereference
  // below. The short form has no use or name to give and leaves out any detail.
  if (failure.file() == nullptr) {
    write_diagnostic_line(
        {"error ", Digits(failure.number()), " (", failure_text(failure.code()), ")"});
  } else {
    diagnose_failure(failure, failure.file_use(), *failure.file());
  }
}

}  // namespace novrak
