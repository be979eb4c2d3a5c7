// One pass over the file open on channel 1: every line is counted on the
// console, and every entry whose name the NameIndex does not know is added to
// it and, when comparing, written to the new-files list on channel 2, with
// the continuation lines under it when they are kept.
#pragma once

#include <cstdint>
#include <string_view>

#include "scan/entry_recognition.h"

namespace novrak {

class Console;
class NameIndex;
class TextFiles;

enum class ScanMode { kIndexing, kComparing };

// The channels a pass reads and writes.
constexpr int kInputChannel = 1;
constexpr int kOutputChannel = 2;

struct ScanPass {
  ScanMode mode = ScanMode::kIndexing;
  std::int16_t start_column = 1;
  std::string_view category_code;  // empty or three characters
  std::int16_t category_column = 0;
  NameCase name_case = NameCase::kUpperOnly;
  bool keep_continuations = false;   // write a new entry's continuation lines
  std::string_view file_being_read;  // named in messages about reading
  std::string_view new_files_name;   // named in messages about writing
};

// Runs the pass under the scan trap; a failure inside its read loop shows
// "Error <n> while reading|writing <name>", "Aborting..." and ends the run.
// Closes channel 1 and ends the console line with the count of new entries
// (comparing) or nothing more (indexing). `total_new_entries` counts over the
// whole run.
void scan_list(TextFiles& files, Console& console, NameIndex& index, const ScanPass& pass,
               std::int64_t& total_new_entries);

}  // namespace novrak
