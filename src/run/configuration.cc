#include "run/configuration.h"

#include <string>

#include "failure/diagnostics.h"
#include "failure/failure.h"
#include "run/value_number.h"
#include "textio/files/text_channel.h"
#include "textio/text.h"

namespace novrak {
namespace {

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

// The keyword `line` (upper-cased) begins with; none for a comment.
const KeywordSpelling* find_keyword(std::string_view line) {
  if (line.starts_with(kComment)) return nullptr;
  for (const KeywordSpelling& spelling : kKeywords) {
    if (line.starts_with(spelling.text)) return &spelling;
  }
  return nullptr;
}

}  // namespace

std::optional<Keyword> line_keyword(std::string_view line) {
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
  return strip_leading(line, kBlank).starts_with(kKeywordMark) && !line_keyword(line);
}

void apply_configuration_line(std::string_view raw_line, RunSettings& settings, long line_number) {
  const std::string line = upper_cased(raw_line);
  if (const KeywordSpelling* spelling = find_keyword(line)) {
    const auto& [text, keyword] = *spelling;
    const std::string value(trim_value(std::string_view(line).substr(text.size())));
    ListEntry& current = settings.lists.back();
    switch (keyword) {
      case Keyword::kMasterList:
        settings.master_name = value;
        break;
      case Keyword::kAddList:
        if (settings.list_count() >= kMaxLists) raise_failure(FailureCode::kOverflow);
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

void read_configuration(TextReader& file, RunSettings& settings) {
  for (long line_number = 1; !file.end_of_file(); ++line_number) {
    const std::string_view line = file.read_line();
    if (looks_like_keyword(line)) {
      diagnose_not_a_keyword(settings.configuration_name, line_number, line);
    }
    apply_configuration_line(line, settings, line_number);
  }
}

}  // namespace novrak
