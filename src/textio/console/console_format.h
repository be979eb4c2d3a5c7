// The console number format and the fit rule, the same in both output modes.
// A number item is a sign (blank or "-"), the digits and one blank.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace novrak {

// "00" to "99": two digits per division.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A number item of any 64-bit count: at most 21 characters
// ("-9223372036854775808 ").
class NumberText {
 public:
  explicit NumberText(std::int64_t number) {
    // Taken as unsigned first, so that the most negative number has a
    // magnitude.
    std::uint64_t magnitude = number < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(number)
                                         : static_cast<std::uint64_t>(number);
    std::size_t digits = 1;
    for (std::uint64_t rest = magnitude; rest >= 10; rest /= 10) ++digits;
    bytes_[0] = number < 0 ? '-' : ' ';
    std::size_t at = digits;
    while (magnitude >= 10) {
      const std::size_t pair = static_cast<std::size_t>(magnitude % 100 * 2);
      magnitude /= 100;
      bytes_[at--] = kDigitPairs[pair + 1];
      bytes_[at--] = kDigitPairs[pair];
    }
    if (at == 1) bytes_[1] = static_cast<char>('0' + magnitude);
    bytes_[digits + 1] = ' ';
    size_ = static_cast<std::uint8_t>(digits + 2);
  }
  std::string_view view() const { return {bytes_, size_}; }
  // All kCapacity bytes, the text first: a copy of them all is a fixed move.
  static constexpr std::size_t kCapacity = 24;
  static constexpr std::size_t kMaxSize = 21;
  const char* bytes() const { return bytes_; }

 private:
  char bytes_[kCapacity] = {};
  std::uint8_t size_ = 0;
};

// The number items of a counter, made one after the other as the count goes
// up by one. A step mostly only changes the last digit (up for a positive
// number, down for a negative one); when it would leave 1 to 9 the next text
// is formatted anew. The item's bytes are held as words (the first byte
// lowest), so that a step in place adds to the word of the last digit.
class CounterText {
 public:
  static constexpr std::size_t kWord = sizeof(std::uint64_t);

  explicit CounterText(std::int64_t number) { format(number); }

  std::int64_t number() const { return number_; }
  std::size_t size() const { return size_; }
  // Stores the item's NumberText::kCapacity bytes, its text first.
  void store(char* bytes) const { store_words(bytes, words_[0], words_[1], words_[2]); }

  void step() {
    if (steps_in_place_ == 0) return next_decade();
    if (plain_steps_ > 0) --plain_steps_;
    --steps_in_place_;
    ++number_;
    words_[0] += low_step_;
    words_[1] += high_step_;
  }

  // Steps `count` times at once, storing nothing.
  void advance(std::int64_t count) { format(number_ + count); }

  // True when the next ten items make a decade: they differ only in their
  // last digit (going up), which stands in the first word of each.
  bool decade_next() const { return number_ >= 0 && number_ % 10 == 9 && next_size() <= kWord; }
  // The size of the next item, for a number from 0 up.
  std::size_t next_size() const { return size_ + (plain_steps_ == 0); }
  // The first word of the item, and what a step in place adds to it; for an
  // item whose last digit stands in that word.
  std::uint64_t first_word() const { return words_[0]; }
  std::uint64_t word_step() const { return low_step_; }

  // How many of the next items store_items can make: they keep this one's
  // size and are found by carrying within its digits.
  std::int64_t plain_steps() const { return plain_steps_; }
  // Steps `count` times, at most plain_steps(), storing each item at
  // `bytes`, each size() bytes after the one before. Every item is stored
  // whole (store), so up to NumberText::kCapacity bytes from the last one's
  // start are written. The digits stay in registers throughout.
  void store_items(char* bytes, int count) {
    // Held in locals: the stores through `bytes` could otherwise change them.
    std::uint64_t low = words_[0];
    std::uint64_t high = words_[1];
    const std::uint64_t third = words_[2];
    const std::uint64_t low_step = low_step_;
    const std::uint64_t high_step = high_step_;
    const std::size_t size = size_;
    int in_place = steps_in_place_;
    for (int i = 0; i < count; ++i) {
      if (in_place == 0) {
        carry(low, high);
        in_place = 9;
      } else {
        low += low_step;
        high += high_step;
        --in_place;
      }
      store_words(bytes, low, high, third);
      bytes += size;
    }
    words_[0] = low;
    words_[1] = high;
    steps_in_place_ = in_place;
    number_ += count;
    plain_steps_ -= count;
  }

 private:
  static void store_words(char* bytes, std::uint64_t low, std::uint64_t high, std::uint64_t third) {
    std::memcpy(bytes, &low, kWord);
    std::memcpy(bytes + kWord, &high, kWord);
    std::memcpy(bytes + 2 * kWord, &third, kWord);
  }

  // From a last digit of 9 to the next number of the same size, as in a
  // written sum: the nines before it become zeros and the digit before them
  // goes up by one.
  void carry(std::uint64_t& low, std::uint64_t& high) const {
    __extension__ typedef unsigned __int128 Digits;
    Digits digits = Digits{high} << 64 | low;
    std::size_t at = size_ - 2;
    while (static_cast<char>(digits >> (8 * at)) == '9') {
      digits -= Digits{'9' - '0'} << (8 * at);
      --at;
    }
    digits += Digits{1} << (8 * at);
    low = static_cast<std::uint64_t>(digits);
    high = static_cast<std::uint64_t>(digits >> 64);
  }

  // From a last digit of 9 to the next number: carried within the digits
  // while the size stays, formatted anew for a longer number (and for a
  // negative one or one of 17 digits or more, which have no plain steps).
  void next_decade() {
    if (plain_steps_ == 0) return format(number_ + 1);
    carry(words_[0], words_[1]);
    ++number_;
    --plain_steps_;
    steps_in_place_ = 9;
  }

  void format(std::int64_t number) {
    const NumberText text(number);
    number_ = number;
    size_ = text.view().size();
    std::memcpy(words_, text.bytes(), sizeof words_);
    const std::size_t last = size_ - 2;  // the last digit's byte
    const int digit = text.bytes()[last] - '0';
    steps_in_place_ = number < 0 ? digit - 1 : 9 - digit;
    // A digit in the third word (counts of 17 digits and more) is never
    // stepped in place.
    if (steps_in_place_ < 0 || last >= 2 * kWord) steps_in_place_ = 0;
    // The items up to the last one of this size (all nines); none for a
    // negative number or a digit in the third word.
    plain_steps_ = 0;
    if (number >= 0 && last < 2 * kWord) {
      std::int64_t nines = 9;
      for (std::size_t digits = 1; digits < last; ++digits) nines = nines * 10 + 9;
      plain_steps_ = nines - number;
    }
    const std::uint64_t one = std::uint64_t{1} << (8 * (last % kWord));
    const std::uint64_t step = number < 0 ? ~one + 1 : one;
    low_step_ = last < kWord ? step : 0;
    high_step_ = last < kWord ? 0 : step;
  }

  std::uint64_t words_[3] = {};
  std::uint64_t low_step_ = 0;   // added to words_[0] for a step in place
  std::uint64_t high_step_ = 0;  // added to words_[1] for a step in place
  std::size_t size_ = 0;
  int steps_in_place_ = 0;
  std::int64_t plain_steps_ = 0;
  std::int64_t number_ = 0;
};

// True when an item of `length` characters must go to a fresh line: it is
// longer than the room left from `column` to `width` and the column is not 1.
// An empty item never needs one.
inline bool needs_line_end(std::size_t length, int column, int width) {
  return length > 0 && column != 1 && static_cast<long>(length) > width - (column - 1);
}

}  // namespace novrak
