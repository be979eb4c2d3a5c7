#include "run/value_number.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "failure/failure.h"

namespace novrak {
namespace {

// Based numbers saturate here: every result above FFFF fails the same way.
constexpr std::uint32_t kBeyondWord = 0x10000;
// A double is decided by at most 767 significant digits; the digits beyond
// these are kept only as a sticky "something non-zero follows".
constexpr std::size_t kSignificantDigits = 800;
// Far beyond any double. A written exponent saturates this far beyond the
// length of the text, which bounds the shift its digits add, so the sum still
// lands beyond any double on the same side.
constexpr std::int64_t kExponentLimit = 100000;

// A number as read, before its marks and its range are checked.
struct Number {
  double value = 0;
  bool decimal = true;
  bool point_or_exponent = false;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_inner_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int digit_in_base(char c, std::uint32_t base) {
  if (c >= '0' && c <= '7') return c - '0';
  if (base == 16 && (c == '8' || c == '9')) return c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the digits after "&"; `pos` ends on the first character not read.
Number read_based(std::string_view text, std::size_t& pos) {
  std::uint32_t base = 8;
  if (pos < text.size() && (text[pos] == 'H' || text[pos] == 'O')) {
    if (text[pos] == 'H') base = 16;
    ++pos;
  }
  std::uint32_t result = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = digit_in_base(text[pos], base);
    if (digit < 0) break;
    result = std::min(result * base + static_cast<std::uint32_t>(digit), kBeyondWord);
  }
  // Up to FFFF the digits are the bits of a 16-bit word.
  const double value =
      result < kBeyondWord ? static_cast<std::int16_t>(result) : static_cast<double>(result);
  return Number{.value = value, .decimal = false};
}

// Reads a decimal number, passing over blanks, tabs, CR and LF anywhere in
// it; `pos` ends on the first other character not read, so the character
// that ends the number counts as directly after it even across blanks.
Number read_decimal(std::string_view text, std::size_t& pos) {
  const auto skip_spaces = [&] {
    while (pos < text.size() && is_inner_space(text[pos])) ++pos;
  };
  const auto at = [&](char c) { return pos < text.size() && text[pos] == c; };
  const auto read_sign = [&] {
    skip_spaces();
    const bool negative = at('-');
    if (negative || at('+')) ++pos;
    return negative;
  };

  Number number;
  const bool negative = read_sign();
  // The number is digits * 10^scale; leading zeros are not kept.
  std::string digits;
  std::int64_t scale = 0;
  bool sticky = false;
  bool point = false;
  for (skip_spaces(); pos < text.size(); skip_spaces()) {
    const char c = text[pos];
    if (is_digit(c)) {
      if (digits.size() < kSignificantDigits) {
        if (!digits.empty() || c != '0') digits += c;
        if (point) --scale;
      } else {
        sticky = sticky || c != '0';
        if (!point) ++scale;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++pos;
  }
  number.point_or_exponent = point;

  std::int64_t exponent = 0;
  const std::int64_t exponent_limit = static_cast<std::int64_t>(text.size()) + kExponentLimit;
  if (at('E') || at('D')) {
    ++pos;
    number.point_or_exponent = true;
    const bool negative_exponent = read_sign();
    for (skip_spaces(); pos < text.size() && is_digit(text[pos]); skip_spaces()) {
      exponent = std::min(exponent * 10 + (text[pos] - '0'), exponent_limit);
      ++pos;
    }
    if (negative_exponent) exponent = -exponent;
  }

  if (digits.empty()) return number;
  if (sticky) {
    digits += '1';
    --scale;
  }
  exponent = std::clamp(exponent + scale, -kExponentLimit, kExponentLimit);
  const std::string clean = (negative ? "-" : "") + digits + "E" + std::to_string(exponent);
  number.value = std::strtod(clean.c_str(), nullptr);
  return number;
}

bool is_whole_word(double value) {
  return value >= -32768 && value <= 32767 && value == std::floor(value);
}

double round_half_even(double value) {
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2) == 0 ? below : below + 1;
}

}  // namespace

std::int16_t integer_of_value(std::string_view value) {
  std::size_t pos = 0;
  while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t' || value[pos] == '\n')) {
    ++pos;
  }
  Number number;
  if (pos < value.size() && value[pos] == '&') {
    ++pos;
    number = read_based(value, pos);
  } else {
    number = read_decimal(value, pos);
  }

  const char mark = pos < value.size() ? value[pos] : '\0';
  if (mark == '%' && !is_whole_word(number.value)) raise_failure(FailureCode::kTypeMismatch);
  if (mark == '&' && number.decimal && number.point_or_exponent) {
    raise_failure(FailureCode::kTypeMismatch);
  }

  // Also false for an infinite value, a number beyond the range of a double.
  if (!(number.value >= -32768.5 && number.value <= 32767.5)) {
    raise_failure(FailureCode::kOverflow);
  }
  const double rounded = round_half_even(number.value);
  if (rounded > 32767) raise_failure(FailureCode::kOverflow);
  return static_cast<std::int16_t>(rounded);
}

}  // namespace novrak
