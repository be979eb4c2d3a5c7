/*
 * Table-driven checks of split_path, find_last and category_code, in which SCOPED_TRACE names the
 * failing row by its input.
 */
#include "category/category_code.h"

#include <gtest/gtest.h>

namespace novrak {
namespace {

TEST(SplitPathTest, BaseNames) {
  const struct {
    const char* path;
    const char* base;
  } cases[] = {
      {"C:\\LISTS\\OTHER.LST", "OTHER"},
      {"C:AB.LST", "AB"},
      {"LIST", "LIST"},
      {"C:\\OLD.DIR\\OTHER.LST", ""},
      {"C:\\LISTS\\", "LISTS"},
      {"C:\\LISTS\\\\\\", "LISTS"},
      {"\\\\", ""},
      {"", ""},
      {"C:", ""},
      {"  X", "  X"},
      {"c:\\lists\\other.lst", "OTHER"},
      {".LST", ""},
      {"A:B", "B"},
      {"AB", "AB"},
      {"X\\", "X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(split_path(c.path), c.base);
  }
}

TEST(FindLastTest, Positions) {
  EXPECT_EQ(find_last("A\\B\\C", '\\'), 4u);
  EXPECT_EQ(find_last("ABC", '\\'), 0u);
  EXPECT_EQ(find_last("\\", '\\'), 1u);
}

// An empty code and three blanks are distinct results: a missing marker or a column not above 0
// gives the first, a marker followed by an empty base name the second. The marker includes its
// blank, so "FILES M!" has none, and the first marker counts: "M! A M! B.LST" leaves "A M! B.LST",
// cut to "A M".
TEST(CategoryCodeTest, FromHeaders) {
  const struct {
    const char* header;
    int column;
    const char* code;
  } cases[] = {
      {"NEW FILES FROM THE OTHER BOARD M! C:\\LISTS\\OTHER.LST", 60, "OTH"},
      {"NEW FILES FROM THE OTHER BOARD M! C:\\LISTS\\OTHER.LST", 0, ""},
      {"NEW FILES FROM THE OTHER BOARD M! C:\\LISTS\\OTHER.LST", -3, ""},
      {"X M! C:AB.LST", 1, "AB "},
      {"X M! LIST", 1, "LIS"},
      {"X M! C:\\OLD.DIR\\OTHER.LST", 1, "   "},
      {"X M! C:\\LISTS\\", 1, "LIS"},
      {"FILES M!", 1, ""},
      {"FILES M!   X", 1, "  X"},
      {"M!C:\\X.LST", 1, ""},
      {"M! A M! B.LST", 1, "A M"},
      {"M! ", 1, "   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(category_code(c.header, c.column), c.code);
  }
}

}  // namespace
}  // namespace novrak
