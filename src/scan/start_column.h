// The column a pass reads its lines from: the list's start column, clamped
// once (a column of 1 or less is column 1), and the same for the filter that
// picks candidates, entry recognition and continuation lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace novrak {

class StartColumn {
 public:
  explicit StartColumn(std::int16_t column)
      : offset_(column > 1 ? static_cast<std::size_t>(column - 1) : 0) {}

  // Characters before the column.
  std::size_t offset() const { return offset_; }
  // True when a line of `length` characters reaches the column.
  bool reached_by(std::size_t length) const { return length > offset_; }
  // The line from the column on; empty, at the line's end, for a line that
  // ends before it.
  std::string_view cut(std::string_view line) const {
    return line.substr(std::min(offset_, line.size()));
  }

 private:
  std::size_t offset_;
};

}  // namespace novrak
