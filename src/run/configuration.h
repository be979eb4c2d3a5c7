// The configuration file: keyword lines read once from start to end. Each
// line is upper-cased whole; a keyword counts only at the line's first
// column; comments ("*"), empty and unknown lines are ignored. A line that
// looks like a keyword but is none (a typo, a blank before it or before its
// "=") is named in a diagnostic.
#pragma once

#include <optional>
#include <string_view>

#include "run/run_settings.h"

namespace novrak {

class TextReader;

// The most lists a run takes: the range of the 16-bit list count.
constexpr int kMaxLists = 32767;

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
  kAnyCase,
  kDropEmpty
};

// The keyword the line begins with, upper-cased, at its first column; none
// for an empty line, a comment or any other line.
std::optional<Keyword> line_keyword(std::string_view line);

// The keyword as it is written ("/HEADER=").
std::string_view keyword_spelling(Keyword keyword);

// True for a line whose first character other than a blank is "/" and that
// begins with no keyword.
bool looks_like_keyword(std::string_view line);

// Applies one configuration line, line `line_number` of its file. A number
// out of range in /DIRSTARTCOL=, /MASTERSTARTPOS= or /OUTCATAT= fails with 6,
// a misplaced "%" or "&" with 13; an /ADDLIST= beyond kMaxLists fails with 6.
void apply_configuration_line(std::string_view line, RunSettings& settings, long line_number = 0);

// Applies every line of `file` from where it stands to its end (not closing
// it). Each line that looks_like_keyword gets its diagnostic, naming the
// configuration file.
void read_configuration(TextReader& file, RunSettings& settings);

}  // namespace novrak
