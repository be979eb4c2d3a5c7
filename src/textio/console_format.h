// The console number format and the fit rule, the same in both output modes.
// A number item is a sign (blank or "-"), the digits and one blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace novrak {

// A number item, at most 7 characters ("-32768 ").
class NumberText {
 public:
  explicit NumberText(std::int16_t number);
  std::string_view view() const { return {bytes_, size_}; }

 private:
  char bytes_[8];
  std::size_t size_ = 0;
};

// True when an item of `length` characters must go to a fresh line: it is
// longer than the room left from `column` to `width` and the column is not 1.
// An empty item never needs one.
inline bool needs_line_end(std::size_t length, int column, int width) {
  return length > 0 && column != 1 && static_cast<long>(length) > width - (column - 1);
}

}  // namespace novrak
