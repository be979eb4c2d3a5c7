/*
 * Checks number items over the whole 16-bit range: NumberText against std::to_string, then
 * CounterText's stepping against NumberText.
 */
#include "textio/console_format.h"

#include <gtest/gtest.h>

#include <string>

namespace novrak {
namespace {

TEST(NumberTextTest, EveryNumberIsSignDigitsBlank) {
  for (int number = -32768; number <= 32767; ++number) {
    const std::string expected =
        (number < 0 ? "-" : " ") + std::to_string(number < 0 ? -number : number) + " ";
    ASSERT_EQ(NumberText(static_cast<std::int16_t>(number)).view(), expected);
  }
}

TEST(CounterTextTest, SteppingAgreesWithFormattingAndWraps) {
  for (int start : {-32768, 0, 32760}) {
    SCOPED_TRACE(start);
    CounterText text(static_cast<std::int16_t>(start));
    // 65536 steps reach every 16-bit value once and end back at the start, so each run crosses the
    // wrap.
    for (int step = 1; step <= 65536; ++step) {
      text.step();
      // The cast wraps as the counter must: 32760 + 8 becomes -32768.
      const auto number = static_cast<std::int16_t>(start + step);
      ASSERT_EQ(text.number(), number);
      char bytes[NumberText::kCapacity];
      text.store(bytes);
      ASSERT_EQ(std::string_view(bytes, text.size()), NumberText(number).view()) << number;
    }
  }
}

}  // namespace
}  // namespace novrak
