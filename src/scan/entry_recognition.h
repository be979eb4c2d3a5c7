// Which list lines are file entries. A line is an entry when, from the pass's
// start column on, it begins with a file name of 1 to 12 characters in the
// dotted layout ('EDITOR.EXE') or the directory-listing layout
// ('FOO      ZIP'); the name becomes a 12-character NameKey.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "scan/name_key.h"

namespace novrak {

struct RecognizedEntry {
  std::string_view cut_line;  // the line from the start column on
  NameKey key;
};

// Accepts or rejects a line; no side effects, no allocation. The cut line
// views `line`. A start column of 1 or less examines the line from column 1.
std::optional<RecognizedEntry> recognize_entry(std::string_view line, std::int16_t start_column);

}  // namespace novrak
