/*
 * Reads the configuration file line by line into the run's settings and reports slips on the way.
 * For each line the reader first looks for a misspelt or misplaced keyword, then for a setting
 * given twice for the same list, and only then applies the line. That order matters, since
 * applying an /ADDLIST= changes which list is the last one, and /HEADER= and /DIRSTARTCOL= act on
 * the last list. A number that cannot be taken raises a Failure, which ends the reading with the
 * earlier lines already applied.
 */
#include "run/configuration.h"

#include <string>

#include "failure/failure.h"
#include "run/run_messages.h"
#include "run/value_number.h"
#include "textio/files/text_channel.h"
#include "textio/text.h"

namespace novrak {
namespace {

// A spelling that ends in "=" needs a value; one without it is a flag, whose "=" becomes part of
// the value.
struct KeywordSpelling {
  std::string_view text;
  Keyword keyword;
};

// In the order they are tried; the value starts right after the keyword.
constexpr KeywordSpelling kKeywords[] = {
    {"/MASTERLIST=", Keyword::kMasterList},
    {"/ADDLIST=", Keyword::kAddList},
    {"/HEADER=", Keyword::kHeader},
    {"/OUTFILE=", Keyword::kOutFile},
    {"/SHARE", Keyword::kShare},
    {"/DIRSTARTCOL=", Keyword::kDirStartColumn},
    {"/MASTERSTARTPOS=", Keyword::kMasterStartPosition},
    {"/OUTCATAT=", Keyword::kOutCategoryAt},
    {"/MULTILINE", Keyword::kMultiline},
    {"/ANYCASE", Keyword::kAnyCase},
    {"/DROPEMPTY", Keyword::kDropEmpty},
};

// A flag keyword sets its flag, unless the rest of its line says "=NO" or
// "=OFF"; the line is upper-cased already.
bool flag_value(std::string_view value) { return value != "=NO" && value != "=OFF"; }

constexpr char kComment = '*';
constexpr char kKeywordMark = '/';
constexpr char kValueMark = '=';

constexpr std::string_view kWrittenAs = " is ";
constexpr std::string_view kWithoutMark = " without its '/', ignored";
constexpr std::string_view kAgainFor = " again for ";
constexpr std::string_view kReplacesLine = ", replaces line ";
constexpr std::string_view kListOfLine = "the list of line ";

// A list as a slip names it: its path, or its line when it has none.
std::string list_name(const ListEntry& list) {
  return list.path.empty() ? std::string(kListOfLine) + std::to_string(list.line_number)
                           : list.path;
}

// The keyword `line` (upper-cased) begins with; none for a comment.
const KeywordSpelling* find_keyword(std::string_view line) {
  if (line.starts_with(kComment)) return nullptr;
  // The first match wins and only the beginning is compared, so "/SHARED" counts as /SHARE. A new
  // keyword that begins with another one's whole spelling has to stand before it in the table.
  for (const KeywordSpelling& spelling : kKeywords) {
    if (line.starts_with(spelling.text)) return &spelling;
  }
  return nullptr;
}

}  // namespace

std::optional<Keyword> line_keyword(std::string_view line) {
  // The upper-cased copy is gone after this statement, but the pointer stays valid because it
  // points into the constant table.
  const KeywordSpelling* spelling = find_keyword(upper_cased(line));
  if (spelling == nullptr) return std::nullopt;
  return spelling->keyword;
}

std::string_view keyword_spelling(Keyword keyword) {
  for (const KeywordSpelling& spelling : kKeywords) {
    if (spelling.keyword == keyword) return spelling.text;
  }
  return {};
}

bool looks_like_keyword(std::string_view line) {
  // Blanks are skipped only for the test of the "/"; the keyword test gets the line as it is. So "
  // /HEADER=X" is reported, because its keyword is not at the first column.
  return strip_leading(line, kBlank).starts_with(kKeywordMark) && !line_keyword(line);
}

std::optional<std::string_view> keyword_without_mark(std::string_view raw_line) {
  const std::string upper = upper_cased(raw_line);
  const std::string_view line = strip_leading(upper, kBlank);
  for (const KeywordSpelling& spelling : kKeywords) {
    const std::string_view word = spelling.text.substr(1);
    if (!line.starts_with(word)) continue;
    // A word with its "=" is telling enough by itself: "HEADER=X" is taken at once.
    if (word.ends_with(kValueMark)) return spelling.text;
    // A flag word may also begin ordinary text, so it counts only when "=" or nothing but blanks
    // follows: "SHARE" and "SHARE=NO" are slips, "SHARED FILES" is not.
    const std::string_view after = line.substr(word.size());
    if (after.starts_with(kValueMark) || strip_leading(after, kBlank).empty()) {
      return spelling.text;
    }
  }
  return std::nullopt;
}

void apply_configuration_line(std::string_view raw_line, RunSettings& settings, long line_number) {
  const std::string line = upper_cased(raw_line);
  if (const KeywordSpelling* spelling = find_keyword(line)) {
    const auto& [text, keyword] = *spelling;
    // The value comes from the upper-cased line, so names lose their lower case. "/ANYCASE=NO"
    // gives "=NO", the form flag_value compares with.
    const std::string value(trim_value(std::string_view(line).substr(text.size())));
    // Taken for every keyword, so `lists` must hold an entry even before the first /ADDLIST=.
    ListEntry& current = settings.lists.back();
    switch (keyword) {
      case Keyword::kMasterList:
        settings.master_name = value;
        break;
      case Keyword::kAddList:
        // Tested before the entry is added, so the list that would exceed 32767 fails and leaves
        // the lists as they were.
        if (settings.list_count() >= kMaxLists) raise_failure(FailureCode::kOverflow);
        // The new list starts with no header and start column 1 until later lines set them.
        // `current` still means the list before it and may dangle after push_back.
        settings.lists.push_back(ListEntry{value, "", 1, line_number});
        break;
      case Keyword::kHeader:
        current.header = value;
        break;
      case Keyword::kOutFile:
        settings.new_files_name = value;
        break;
      case Keyword::kShare:
        settings.share = true;
        break;
      case Keyword::kDirStartColumn:
        // A failing conversion throws before the assignment, so the earlier column stays.
        current.start_column = integer_of_value(value);
        break;
      case Keyword::kMasterStartPosition:
        settings.master_start_column = integer_of_value(value);
        break;
      case Keyword::kOutCategoryAt:
        settings.category_column = integer_of_value(value);
        break;
      case Keyword::kMultiline:
        settings.multiline = flag_value(value);
        break;
      case Keyword::kAnyCase:
        settings.any_case = flag_value(value);
        break;
      case Keyword::kDropEmpty:
        settings.drop_empty_headers = flag_value(value);
        break;
    }
  }
}

void ConfigurationReader::read_line(long line_number, std::string_view line) {
  if (looks_like_keyword(line)) {
    slip_found_(line_number, not_a_keyword_text(line));
  } else if (const std::optional<std::string_view> keyword = keyword_without_mark(line)) {
    slip_found_(line_number, std::string(keyword->substr(1)) + std::string(kWrittenAs) +
                                 std::string(*keyword) + std::string(kWithoutMark));
  }
  const std::optional<Keyword> keyword = line_keyword(line);
  if (keyword == Keyword::kAddList) {
    // A new list has no settings of its own yet, so a /HEADER= for it replaces nothing; 0 stands
    // for "not set".
    header_line_ = 0;
    start_column_line_ = 0;
  } else if ((keyword == Keyword::kHeader || keyword == Keyword::kDirStartColumn) &&
             settings_.list_count() > 0) {
    note_list_setting(*keyword, line_number);
  }
  apply_configuration_line(line, settings_, line_number);
}

void ConfigurationReader::note_list_setting(Keyword keyword, long line_number) {
  // A reference, so that the assignment at the end updates the field of the matching keyword.
  long& earlier = keyword == Keyword::kHeader ? header_line_ : start_column_line_;
  if (earlier != 0) {
    slip_found_(line_number, std::string(keyword_spelling(keyword)) + std::string(kAgainFor) +
                                 list_name(settings_.lists.back()) + std::string(kReplacesLine) +
                                 std::to_string(earlier));
  }
  earlier = line_number;
}

void read_configuration(TextReader& file, RunSettings& settings) {
  // The callback holds `settings` by reference and reads the file's name at each slip.
  ConfigurationReader reader(settings, [&](long line_number, const std::string& text) {
    diagnose_configuration_line(settings.configuration_name, line_number, text);
  });
  // The end is tested before each read, so an empty file applies nothing. Numbering starts at 1,
  // which keeps 0 free to mean "not set" in the reader.
  for (long line_number = 1; !file.end_of_file(); ++line_number) {
    reader.read_line(line_number, file.read_line());
  }
}

}  // namespace novrak
