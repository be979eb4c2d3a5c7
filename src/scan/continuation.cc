/*
 * Tells indented description text from blank lines and from entries.
 */
#include "scan/continuation.h"

#include "scan/entry_recognition.h"

namespace novrak {

bool is_continuation_line(std::string_view line, std::int16_t start_column) {
  // Must come first: cut_line's substr throws when the start lies beyond the line's end.
  if (static_cast<long>(line.size()) < start_column) return false;
  const std::string_view cut = cut_line(line, start_column);
  return !cut.empty() && kContinuationIndent.find(cut.front()) != std::string_view::npos &&
         cut.find_first_not_of(kContinuationIndent) != std::string_view::npos;
}

}  // namespace novrak
