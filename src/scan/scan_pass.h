// One pass over a list being read: every line is counted, and every entry
// whose name the NameIndex does not know is added to it and, when comparing,
// written to the new-files list, with the continuation lines under it when
// they are kept.
#pragma once

#include <cstdint>
#include <string_view>

#include "scan/entry_recognition.h"

namespace novrak {

class LineCounter;
class NameIndex;
class TextReader;
class TextWriter;

enum class ScanMode { kIndexing, kComparing };

struct ScanPass {
  ScanMode mode = ScanMode::kIndexing;
  std::int16_t start_column = 1;
  std::string_view category_code;  // empty or three characters
  std::int16_t category_column = 0;
  NameCase name_case = NameCase::kUpperOnly;
  bool keep_continuations = false;  // write a new entry's continuation lines
  // Written to the new-files list just before the pass's first new entry,
  // when not empty: the header line of a list that is to leave no header
  // when it adds nothing.
  std::string_view header_line;
};

// How far a pass came: the lines read and the new entries found.
struct ScanFound {
  std::int64_t lines = 0;
  std::int64_t new_entries = 0;
};

// Fails with 6 when the category code of `pass` would end beyond column
// 32,767; to be asked before the pass.
void check_category_column(const ScanPass& pass);

// Runs the pass over `list` from where it stands to its end, advancing
// `counter` for every line read. `new_files` is null in the indexing pass.
// `found` is filled as the pass goes, so that after a failure it tells how
// far the pass came. The header line of `pass`, when there is one, is
// written just before the first new entry. Failures are not caught: the
// reader and the writer mark theirs with their file. Leaves `list` open.
void scan_list(TextReader& list, TextWriter* new_files, LineCounter& counter, NameIndex& index,
               const ScanPass& pass, ScanFound& found);

}  // namespace novrak
