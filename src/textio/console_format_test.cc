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

TEST(NumberTextTest, SteppingUpAgreesWithFormatting) {
  NumberText text(-32768);
  for (int number = -32767; number <= 32767; ++number) {
    if (!text.step_up()) text = NumberText(static_cast<std::int16_t>(number));
    ASSERT_EQ(text.view(), NumberText(static_cast<std::int16_t>(number)).view()) << number;
  }
}

}  // namespace
}  // namespace novrak
