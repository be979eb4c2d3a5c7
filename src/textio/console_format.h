// The console number format and the fit rule, the same in both output modes.
// A number item is a sign (blank or "-"), the digits and one blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace novrak {

// "00" to "99": two digits per division.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A number item, at most 7 characters ("-32768 ").
class NumberText {
 public:
  explicit NumberText(std::int16_t number) {
    // Widened first, so that -32768 has a magnitude.
    unsigned magnitude = number < 0 ? static_cast<unsigned>(-static_cast<int>(number))
                                    : static_cast<unsigned>(number);
    const std::size_t digits = magnitude >= 10000  ? 5
                               : magnitude >= 1000 ? 4
                               : magnitude >= 100  ? 3
                               : magnitude >= 10   ? 2
                                                   : 1;
    bytes_[0] = number < 0 ? '-' : ' ';
    std::size_t at = digits;
    while (magnitude >= 10) {
      const unsigned pair = magnitude % 100 * 2;
      magnitude /= 100;
      bytes_[at--] = kDigitPairs[pair + 1];
      bytes_[at--] = kDigitPairs[pair];
    }
    if (at == 1) bytes_[1] = static_cast<char>('0' + magnitude);
    bytes_[digits + 1] = ' ';
    size_ = digits + 2;
  }
  std::string_view view() const { return {bytes_, size_}; }
  // All kCapacity bytes, the text first: a copy of them all is one move.
  static constexpr std::size_t kCapacity = 8;
  const char* bytes() const { return bytes_; }

  // Turns the text of a number into that of the next one in place, when the
  // next has as many digits and the same sign: the usual step of a line
  // counter. Returns false, leaving the text unusable, otherwise.
  bool step_up() {
    if (bytes_[0] == '-') {
      // The magnitude goes down; a leading zero (or -0) needs a new text.
      for (std::size_t at = size_ - 2; at >= 1; --at) {
        if (bytes_[at] != '0') {
          --bytes_[at];
          return !(at == 1 && bytes_[1] == '0');
        }
        bytes_[at] = '9';
      }
      return false;
    }
    for (std::size_t at = size_ - 2; at >= 1; --at) {
      if (bytes_[at] != '9') {
        ++bytes_[at];
        return true;
      }
      bytes_[at] = '0';
    }
    return false;
  }

 private:
  char bytes_[kCapacity];
  std::size_t size_ = 0;
};

// True when an item of `length` characters must go to a fresh line: it is
// longer than the room left from `column` to `width` and the column is not 1.
// An empty item never needs one.
inline bool needs_line_end(std::size_t length, int column, int width) {
  return length > 0 && column != 1 && static_cast<long>(length) > width - (column - 1);
}

}  // namespace novrak
