#include "run/configuration.h"

#include <string>

#include "failure/failure.h"
#include "run/value_number.h"
#include "textio/files/text_channel.h"
#include "textio/text.h"

namespace novrak {
namespace {

enum class Keyword {
  kMasterList,
  kAddList,
  kHeader,
  kOutFile,
  kShare,
  kDirStartColumn,
  kMasterStartPosition,
  kOutCategoryAt,
  kMultiline,
  kAnyCase
};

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
};

// A flag keyword sets its flag, unless the rest of its line says "=NO" or
// "=OFF"; the line is upper-cased already.
bool flag_value(std::string_view value) { return value != "=NO" && value != "=OFF"; }

}  // namespace

void apply_configuration_line(std::string_view raw_line, RunSettings& settings) {
  if (raw_line.empty() || raw_line.front() == '*') return;
  const std::string line = upper_cased(raw_line);
  for (const auto& [text, keyword] : kKeywords) {
    if (!std::string_view(line).starts_with(text)) continue;
    const std::string value(trim_value(std::string_view(line).substr(text.size())));
    ListEntry& current = settings.lists.back();
    switch (keyword) {
      case Keyword::kMasterList:
        settings.master_name = value;
        break;
      case Keyword::kAddList:
        if (settings.list_count() >= kMaxLists) raise_failure(FailureCode::kOverflow);
        settings.lists.push_back(ListEntry{value, "", 1});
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
    }
    return;
  }
}

void read_configuration(TextReader& file, RunSettings& settings) {
  while (!file.end_of_file()) apply_configuration_line(file.read_line(), settings);
}

}  // namespace novrak
