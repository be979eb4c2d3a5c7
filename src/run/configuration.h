// The configuration file: keyword lines read once from start to end. Each
// line is upper-cased whole; a keyword counts only at the line's first
// column; comments ("*"), empty and unknown lines are ignored silently.
#pragma once

#include <string_view>

#include "run/run_settings.h"

namespace novrak {

class TextReader;

// The most lists a run takes: the range of the 16-bit list count.
constexpr int kMaxLists = 32767;

// Applies one configuration line. A number out of range in /DIRSTARTCOL=,
// /MASTERSTARTPOS= or /OUTCATAT= fails with 6, a misplaced "%" or "&" with
// 13; an /ADDLIST= beyond kMaxLists fails with 6.
void apply_configuration_line(std::string_view line, RunSettings& settings);

// Applies every line of `file` from where it stands to its end (not closing
// it).
void read_configuration(TextReader& file, RunSettings& settings);

}  // namespace novrak
