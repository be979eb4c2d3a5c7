#include "run/value_number.h"

#include <gtest/gtest.h>

#include <string>

#include "failure/failure.h"

namespace novrak {
namespace {

// The failure number integer_of_value raises for `value`, or 0.
int failure_number(std::string_view value) {
  try {
    integer_of_value(value);
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

TEST(ValueNumberTest, Accepted) {
  const struct {
    std::string input;
    int expected;
  } cases[] = {
      // Plain decimals and the start of the text.
      {"12", 12},
      {"-32768", -32768},
      {"32767", 32767},
      {"+7", 7},
      {"  12", 12},
      {"\t\n5", 5},
      // No digits.
      {"", 0},
      {"ABC", 0},
      {"-", 0},
      {".", 0},
      // Blanks, tabs, CR and LF inside the number are not there.
      {"1 2", 12},
      {"- 5", -5},
      {"1\t2\r3\n4", 1234},
      {"1 . 5", 2},
      {"1 E 2", 100},
      {"1E - 2 0", 0},
      // What ends the number; the rest is ignored.
      {"12ABC", 12},
      {"1.2.3", 1},
      {"+-5", 0},
      {"5-3", 5},
      {"1,5", 1},
      {"1E2E3", 100},
      {"1E+-2", 1},
      // Half to even, and the edges of the range.
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"-3.5", -4},
      {".5", 0},
      {"1.5", 2},
      {"0.5000001", 1},
      {"-0.4", 0},
      {"32767.4999", 32767},
      {"32766.5", 32766},
      {"-32768.5", -32768},
      {"-32767.5", -32768},
      // Exponents.
      {"1E4", 10000},
      {"2D1", 20},
      {"1E", 1},
      {"1E+", 1},
      {"25E-1", 2},
      {"35E-1", 4},
      {".0001E4", 1},
      {"1E-400", 0},
      {"0E999", 0},
      {"0001", 1},
      // Type marks directly after the number, blanks in between passed over.
      {"12%", 12},
      {"12 %", 12},
      {"-32768%", -32768},
      {"1.0%", 1},
      {"1E2%", 100},
      {"-%", 0},
      {"15&", 15},
      {"12 &", 12},
      {"7#", 7},
      {"7!", 7},
      {"1.5#", 2},
      {"1.5!", 2},
      {"7#%", 7},
      {"1.5#&", 2},
      {"12A%", 12},
      // Hexadecimal and octal, as 16-bit words.
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&HFFG", 255},
      {"&H0000000000000001", 1},
      {"&777", 511},
      {"&O17", 15},
      {"&17", 15},
      {"&177777", -1},
      {"&O100000", -32768},
      {"&18", 1},
      {"&H1.5", 1},
      {"  &H10", 16},
      {"&HFFFF%", -1},
      {"&H10&", 16},
      {"&H1.5&", 1},
      // "&" without digits reads as 0; nothing is skipped after it.
      {"&", 0},
      {"&H", 0},
      {"&O", 0},
      {"&8", 0},
      {"&G", 0},
      {"&H 1", 0},
      {"& 1", 0},
      // Lower case is not a base letter: "&h" starts octal digits with "h".
      {"&h1F", 0},
      // A sign or a CR before "&" makes it a decimal number ended by "&".
      {"-&H10", 0},
      {"\r&H10", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(integer_of_value(c.input), c.expected);
  }
}

TEST(ValueNumberTest, Rejected) {
  const struct {
    std::string input;
    int failure;
  } cases[] = {
      // Out of range, after rounding.
      {"32768", 6},
      {"-32769", 6},
      {"32767.5", 6},
      {"-32768.6", 6},
      {"1E5", 6},
      {"1 E 5", 6},
      {"99999999999999999999", 6},
      {"&H10000", 6},
      {"&O200000", 6},
      {"&H10000&", 6},
      // Beyond a double.
      {"1E400", 6},
      {"-1E400", 6},
      {"1E309", 6},
      // "%" after a number that is not a whole 16-bit number.
      {"1.5%", 13},
      {"0.1%", 13},
      {"40000%", 13},
      {"-32769%", 13},
      {"32767.5%", 13},
      {"12.5 %", 13},
      // The marks are checked before the range.
      {"1E400%", 13},
      {"&H10000%", 13},
      // "&" after a decimal number with a point or an exponent.
      {"1.5&", 13},
      {"1E2&", 13},
      {"1E&", 13},
      {"1.&", 13},
      {".&", 13},
      {"1.5 &", 13},
      {"40000.5&", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(failure_number(c.input), c.failure);
  }
}

// Long runs of digits neither wrap nor lose what decides the result.
TEST(ValueNumberTest, LongDigitRuns) {
  const std::string many(100000, '0');
  EXPECT_EQ(failure_number(std::string(100000, '9')), 6);
  EXPECT_EQ(failure_number("&H" + std::string(100000, 'F')), 6);
  EXPECT_EQ(failure_number("1E" + std::string(100000, '9')), 6);
  EXPECT_EQ(integer_of_value("&H" + many + "FFFF"), -1);
  EXPECT_EQ(integer_of_value(many + "123"), 123);
  EXPECT_EQ(integer_of_value("0." + many + "9"), 0);
  EXPECT_EQ(integer_of_value("1E-" + std::string(100000, '9')), 0);
  EXPECT_EQ(integer_of_value("1" + many + "E-100000"), 1);
  EXPECT_EQ(integer_of_value("123" + many + "E-100000"), 123);
  EXPECT_EQ(integer_of_value("1" + many + "9E-100001"), 1);
  EXPECT_EQ(integer_of_value("-" + many + "1" + many + "E-100000"), -1);
  EXPECT_EQ(integer_of_value("1" + std::string(1000000, '0') + "E-1000000"), 1);
  EXPECT_EQ(integer_of_value("." + std::string(1000000, '0') + "1E1000001"), 1);
}

// 2.5 + 2^-52 lies exactly halfway between 2.5 and the next double, so
// it reads as 2.5 and rounds to 2; any non-zero digit after it, however far
// out, makes it the next double above 2.5, which rounds to 3.
TEST(ValueNumberTest, DigitsFarOutStillCount) {
  const std::string halfway = "2.5000000000000002220446049250313080847263336181640625";
  EXPECT_EQ(integer_of_value(halfway), 2);
  EXPECT_EQ(integer_of_value(halfway + std::string(2000, '0')), 2);
  EXPECT_EQ(integer_of_value(halfway + std::string(2000, '0') + "1"), 3);
}

}  // namespace
}  // namespace novrak
