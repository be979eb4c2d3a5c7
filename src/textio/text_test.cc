/*
 * Checks the text helpers against fixed inputs, among them empty texts and texts made only of the
 * stripped character.
 */
#include "textio/text.h"

#include <gtest/gtest.h>

namespace novrak {
namespace {

TEST(TextTest, TrimValue) {
  const struct {
    const char* input;
    const char* trimmed;
  } cases[] = {
      {"", ""},       {"ABC", "ABC"},     {"  c:\\lists\\other.lst  ", "c:\\lists\\other.lst"},
      {"     ", ""},  {"\tX\t", "\tX\t"}, {" \tX ", "\tX"},
      {"A B", "A B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(trim_value(c.input), c.trimmed);
  }
}

TEST(TextTest, StripTrailing) {
  EXPECT_EQ(strip_trailing("C:\\LISTS\\\\", '\\'), "C:\\LISTS");
  EXPECT_EQ(strip_trailing("\\\\\\", '\\'), "");
  EXPECT_EQ(strip_trailing("A\\B", '\\'), "A\\B");
  EXPECT_EQ(strip_trailing("", '\\'), "");
}

TEST(TextTest, StripLeading) {
  EXPECT_EQ(strip_leading("  A B ", kBlank), "A B ");
  EXPECT_EQ(strip_leading("   ", kBlank), "");
  EXPECT_EQ(strip_leading("A ", kBlank), "A ");
  EXPECT_EQ(strip_leading("", kBlank), "");
}

TEST(TextTest, UpperCaseChangesOnlyAsciiLetters) {
  // The characters next to the letter range, ` before a and { after z, stay, as do @ and the bytes
  // 81 and e4; a changed letter drops by 32, so a (97) becomes A (65).
  EXPECT_EQ(upper_cased("abz{`@\x81\xe4 m! c:\\x"), "ABZ{`@\x81\xe4 M! C:\\X");
}

}  // namespace
}  // namespace novrak
