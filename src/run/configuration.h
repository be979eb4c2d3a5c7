// The configuration file: keyword lines read once from start to end. Each
// line is upper-cased whole; a keyword counts only at the line's first
// column; comments ("*"), empty and unknown lines are ignored. The slips a
// SysOp makes are named, each once, while the lines are applied: a line that
// looks like a keyword but is none (a typo, a blank before it or before its
// "="), a keyword written without its "/", and a second /HEADER= or
// /DIRSTARTCOL= for the same list, which replaces the first.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// The keyword a line is written as without its "/", upper-cased and after
// its leading blanks: a value keyword's word and its "=" ("ADDLIST=X"), or a
// flag keyword's word alone, with blanks after it, or followed by "="
// ("ANYCASE", "SHARE=NO"). Its spelling ("/ANYCASE"); none for any other
// line ("ANYCASE ON", "ADDLIST = X", a line led by a tab).
std::optional<std::string_view> keyword_without_mark(std::string_view line);

// Applies one configuration line; an /ADDLIST= records `line_number` in its
// list. A number out of range in /DIRSTARTCOL=, /MASTERSTARTPOS= or
// /OUTCATAT= fails with 6, a misplaced "%" or "&" with 13; an /ADDLIST=
// beyond kMaxLists fails with 6.
void apply_configuration_line(std::string_view line, RunSettings& settings, long line_number = 0);

// Applies configuration lines in order and tells each slip among them, with
// the number of the line it is on and its text ("not a keyword, ignored:
// /ADLIST=X"), before the line is applied. A /HEADER= or /DIRSTARTCOL=
// before the first /ADDLIST= is no slip here.
class ConfigurationReader {
 public:
  using SlipFound = std::function<void(long line_number, const std::string& text)>;

  ConfigurationReader(RunSettings& settings, SlipFound slip_found)
      : settings_(settings), slip_found_(std::move(slip_found)) {}

  // Raises as apply_configuration_line.
  void read_line(long line_number, std::string_view line);

 private:
  // The line that set `keyword` for the current list before, if any, then
  // `line_number`.
  void note_list_setting(Keyword keyword, long line_number);

  RunSettings& settings_;
  SlipFound slip_found_;
  long header_line_ = 0;        // of the current list; 0 for none yet
  long start_column_line_ = 0;  // likewise
};

// Applies every line of `file` from where it stands to its end (not closing
// it). Each slip gets its diagnostic, naming the configuration file.
void read_configuration(TextReader& file, RunSettings& settings);

}  // namespace novrak
