// The console number format and the fit rule, the same in both output modes.
// A number item is a sign (blank or "-"), the digits and one blank.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/byte_words.h"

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
    size_ = static_cast<std::uint8_t>(digits + 2);
  }
  std::string_view view() const { return {bytes_, size_}; }
  // All kCapacity bytes, the text first: a copy of them all is one move.
  static constexpr std::size_t kCapacity = 8;
  static constexpr std::size_t kMaxSize = 7;  // "-32768 "
  const char* bytes() const { return bytes_; }

 private:
  char bytes_[kCapacity];
  std::uint8_t size_ = 0;
};

// The number items of a counter, made one after the other as the count goes
// up by one and wraps from 32767 to -32768. The item's bytes are held as one
// word (the first byte lowest), so that a step mostly only adds to the last
// digit: up for a positive number, down for a negative one, until it would
// leave 1 to 9 and the next text is formatted anew.
class CounterText {
 public:
  explicit CounterText(std::int16_t number) { format(number); }

  std::int16_t number() const { return number_; }
  std::size_t size() const { return size_; }
  // The item's NumberText::kCapacity bytes, its text first.
  std::uint64_t word() const { return word_; }
  void store(char* bytes) const { store_bytes(bytes, word_); }

  void step() {
    if (steps_in_place_ == 0) return format(static_cast<std::int16_t>(number_ + 1));
    --steps_in_place_;
    word_ += last_digit_step_;
    ++number_;
  }

  // How many of the next items keep this one's size and differ from it only
  // in the last digit.
  int steps_in_place() const { return steps_in_place_; }
  // Steps `count` times, at most steps_in_place(), storing each item at
  // `bytes`, each size() bytes after the one before. Every item is stored as
  // its whole word, so up to NumberText::kCapacity bytes from the last one's
  // start are written.
  void store_steps_in_place(char* bytes, int count) {
    std::uint64_t word = word_;
    for (int i = 0; i < count; ++i) {
      word += last_digit_step_;
      store_bytes(bytes + static_cast<std::size_t>(i) * size_, word);
    }
    word_ = word;
    steps_in_place_ -= count;
    number_ = static_cast<std::int16_t>(number_ + count);
  }

 private:
  void format(std::int16_t number) {
    const NumberText text(number);
    number_ = number;
    size_ = text.view().size();
    word_ = load_bytes<std::uint64_t>(text.bytes());
    const unsigned shift = static_cast<unsigned>(8 * (size_ - 2));
    const int last_digit = static_cast<int>((word_ >> shift) & 0xFF) - '0';
    if (number < 0) {
      steps_in_place_ = last_digit - 1;
      last_digit_step_ = ~(std::uint64_t{1} << shift) + 1;
    } else {
      steps_in_place_ = std::min(9 - last_digit, INT16_MAX - number);
      last_digit_step_ = std::uint64_t{1} << shift;
    }
    if (steps_in_place_ < 0) steps_in_place_ = 0;
  }

  std::uint64_t word_ = 0;
  std::uint64_t last_digit_step_ = 0;  // added to word_ for an in-place step
  std::size_t size_ = 0;
  int steps_in_place_ = 0;
  std::int16_t number_ = 0;
};

// True when an item of `length` characters must go to a fresh line: it is
// longer than the room left from `column` to `width` and the column is not 1.
// An empty item never needs one.
inline bool needs_line_end(std::size_t length, int column, int width) {
  return length > 0 && column != 1 && static_cast<long>(length) > width - (column - 1);
}

}  // namespace novrak
