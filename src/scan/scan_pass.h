// One pass over a list being read: every line is counted on the console, and
// every entry whose name the NameIndex does not know is added to it and, when
// comparing, written to the new-files list, with the continuation lines under
// it when they are kept.
#pragma once

#include <cstdint>
#include <string_view>

#include "scan/entry_recognition.h"

namespace novrak {

class Console;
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

// Runs the pass over `list` from where it stands to its end, under the scan
// trap; a failure inside its read loop shows "Error <n> while reading|writing
// <name>" with the name of `list` or of `new_files`. When comparing, a
// failure of reading `list` itself (not 7 or 14) then shows "Skipping the
// rest of this list", names the list and its line on standard error, closes
// `list` and returns false: the run goes on with what was written. Every
// other failure shows "Aborting..." and ends the run. Otherwise closes `list`,
// ends the console line with the count of new entries (comparing) or nothing
// more (indexing) and returns true. `new_files` is null in the indexing pass.
// A failure writing the pass's header line is one of `new_files`.
// `total_new_entries` counts over the whole run.
[[nodiscard]] bool scan_list(TextReader& list, TextWriter* new_files, Console& console,
                             NameIndex& index, const ScanPass& pass,
                             std::int64_t& total_new_entries);

}  // namespace novrak
