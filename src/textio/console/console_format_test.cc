/*
 * Checks number texts against std::to_string over the 16-bit range and against literals beyond it,
 * then uses those texts as the reference for a counter's items, stepped singly or stored in runs.
 */
#include "textio/console/console_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace novrak {
namespace {

TEST(NumberTextTest, EveryNumberIsSignDigitsBlank) {
  for (int number = -32768; number <= 32767; ++number) {
    const std::string expected =
        (number < 0 ? "-" : " ") + std::to_string(number < 0 ? -number : number) + " ";
    ASSERT_EQ(NumberText(number).view(), expected);
  }
  // Literals here: negating INT64_MIN to build the expected text would overflow.
  EXPECT_EQ(NumberText(1234567890123).view(), " 1234567890123 ");
  EXPECT_EQ(NumberText(INT64_MIN).view(), "-9223372036854775808 ");
  EXPECT_EQ(NumberText(INT64_MAX).view(), " 9223372036854775807 ");
}

// The starts take the count through zero, past 32767 and, after nine steps from 999990, to a
// seventh digit. INT64_MAX - 70000 leaves room for all 65536 steps.
TEST(CounterTextTest, SteppingAgreesWithFormattingAndNeverWraps) {
  for (std::int64_t start : {std::int64_t{-32768}, std::int64_t{-5}, std::int64_t{0},
                             std::int64_t{32760}, std::int64_t{999990}, INT64_MAX - 70000}) {
    SCOPED_TRACE(start);
    CounterText text(start);
    for (int step = 1; step <= 65536; ++step) {
      text.step();
      const std::int64_t number = start + step;
      ASSERT_EQ(text.number(), number);
      char bytes[NumberText::kCapacity];
      text.store(bytes);
      ASSERT_EQ(std::string_view(bytes, text.size()), NumberText(number).view()) << number;
    }
  }
}

// Runs of items stored at once, of lengths 1 to 13, carry through the digits
// before the last and stop where the next item is longer.
TEST(CounterTextTest, RunsOfItemsAgreeWithFormatting) {
  for (std::int64_t start : {std::int64_t{0}, std::int64_t{5}, std::int64_t{95},
                             std::int64_t{999990}, std::int64_t{99999999999990}}) {
    SCOPED_TRACE(start);
    CounterText text(start);
    std::int64_t number = start;
    for (int run = 1; number < start + 5000; run = run % 13 + 1) {
      // No run may reach a longer number: from 95 the runs store 96, then 97 and 98, then 99
      // alone, and this single step formats 100.
      if (text.plain_steps() == 0) {
        text.step();
        ++number;
        char bytes[NumberText::kCapacity];
        text.store(bytes);
        ASSERT_EQ(std::string_view(bytes, text.size()), NumberText(number).view());
        continue;
      }
      const int count = static_cast<int>(std::min<std::int64_t>(run, text.plain_steps()));
      const std::size_t size = text.size();
      // Each item is stored as kCapacity bytes whatever its size, so the last one needs room past
      // its text.
      std::vector<char> bytes(count * size + NumberText::kCapacity);
      text.store_items(bytes.data(), count);
      for (int i = 0; i < count; ++i) {
        ++number;
        ASSERT_EQ(std::string_view(bytes.data() + i * size, size), NumberText(number).view());
      }
      ASSERT_EQ(text.number(), number);
    }
  }
}

}  // namespace
}  // namespace novrak
