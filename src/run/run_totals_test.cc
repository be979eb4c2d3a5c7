/*
 * Checks the whole totals line for counts around the singular and for large ones.
 */
#include "run/run_totals.h"

#include <gtest/gtest.h>

namespace novrak {
namespace {

TEST(RunTotalsTest, SingularOnlyForOne) {
  // 11, 21 and 101 end in 1 yet take the plural; 40000000000 needs more than 32 bits.
  const struct {
    RunTotals totals;
    const char* line;
  } cases[] = {
      {{4, 1, 15}, "4 lists read, 1 skipped, 15 new entries"},
      {{1, 0, 1}, "1 list read, 0 skipped, 1 new entry"},
      {{0, 0, 0}, "0 lists read, 0 skipped, 0 new entries"},
      {{0, 2, 0}, "0 lists read, 2 skipped, 0 new entries"},
      {{11, 21, 101}, "11 lists read, 21 skipped, 101 new entries"},
      {{32767, 0, 40000000000}, "32767 lists read, 0 skipped, 40000000000 new entries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(totals_line(c.totals), c.line);
  }
}

}  // namespace
}  // namespace novrak
