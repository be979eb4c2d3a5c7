// The totals of a run that read, skipped or cut short every BBS list, as the
// one line a quiet run ends with: "4 lists read, 1 skipped, 15 new entries".
#pragma once

#include <cstdint>
#include <string>

namespace novrak {

struct RunTotals {
  std::int64_t lists_read = 0;
  std::int64_t lists_skipped = 0;  // not found, or cut short
  std::int64_t new_entries = 0;
};

// The totals line, without its line end; "1 list read", "1 new entry" in the
// singular, every other count in the plural.
std::string totals_line(const RunTotals& totals);

}  // namespace novrak
