/*
 * Joins three counts and their labels into one line, with the singular wording for a count of
 * exactly 1.
 */
#include "run/run_totals.h"

#include <string_view>

namespace novrak {
namespace {

constexpr std::string_view kListRead = " list read, ";
constexpr std::string_view kListsRead = " lists read, ";
constexpr std::string_view kSkipped = " skipped, ";
constexpr std::string_view kNewEntry = " new entry";
constexpr std::string_view kNewEntries = " new entries";

}  // namespace

std::string totals_line(const RunTotals& totals) {
  std::string line = std::to_string(totals.lists_read);
  // 1 gives "1 list read, ", while 0 and 11 take the plural; "skipped" needs no second form.
  line += totals.lists_read == 1 ? kListRead : kListsRead;
  line += std::to_string(totals.lists_skipped);
  line += kSkipped;
  line += std::to_string(totals.new_entries);
  line += totals.new_entries == 1 ? kNewEntry : kNewEntries;
  return line;
}

}  // namespace novrak
