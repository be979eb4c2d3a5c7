// Fuzzes the configuration reader and the integer of a configuration value.
// The input's lines (split at LF) are applied one by one to one RunSettings;
// every line and the whole input are also read as integers. A configuration
// line may fail only with 6 or 13, and only in a numeric keyword; a line
// changes only the fields of its own keyword, a flag keyword's line sets or
// clears its flag; values written as plain
// integers, in any base, round-trip.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "run/configuration.h"
#include "run/run_settings.h"
#include "run/value_number.h"

namespace {

using novrak::Failure;
using novrak::RunSettings;

void check(bool condition) {
  if (!condition) std::abort();
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

// A stored value is upper-cased and trimmed of blanks.
bool stored_form(std::string_view value) {
  for (char c : value) {
    if (c >= 'a' && c <= 'z') return false;
  }
  return value.empty() || (value.front() != ' ' && value.back() != ' ');
}

// The integer, or the failure number it raised.
struct Reading {
  std::optional<std::int16_t> value;
  int failure = 0;
  bool operator==(const Reading&) const = default;
};

Reading read_integer(std::string_view text) {
  try {
    return Reading{novrak::integer_of_value(text), 0};
  } catch (const Failure& failure) {
    check(failure.number() == 6 || failure.number() == 13);
    return Reading{std::nullopt, failure.number()};
  }
}

bool reads_as(std::string_view text, int expected) {
  const Reading reading = read_integer(text);
  return reading.value.has_value() && *reading.value == expected;
}

std::string in_base(std::uint16_t word, int base) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, word, base).ptr;
  return upper(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void check_integer(std::string_view text) {
  const Reading reading = read_integer(text);
  check(reading == read_integer(text));
  // A plain decimal integer, after the skipped leading blanks, tabs and LFs.
  const std::size_t first = text.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) {
    check(reading.value == 0);
    return;
  }
  const std::string_view number = text.substr(first);
  long long plain = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), plain);
  if (error == std::errc() && end == number.data() + number.size() &&
      number.find_first_not_of("-0123456789") == std::string_view::npos) {
    if (plain >= -32768 && plain <= 32767) {
      check(reading.value == plain);
    } else {
      check(reading.failure == 6);
    }
  }
}

// Round trips of the 16-bit value `v`, with `tail` as text that follows.
void check_round_trips(std::int16_t v, std::string_view tail) {
  const std::string decimal = std::to_string(v);
  check(reads_as(decimal, v));
  check(reads_as(" \t\n" + decimal, v));
  // Text after the number ends it ("12ABC" reads as 12).
  check(reads_as(decimal + "Z" + std::string(tail), v));
  // The same 16 bits in hexadecimal and octal.
  const auto word = static_cast<std::uint16_t>(v);
  check(reads_as("&H" + in_base(word, 16) + "Z" + std::string(tail), v));
  check(reads_as("&O" + in_base(word, 8), v));
  check(reads_as("&" + in_base(word, 8), v));
  // A half rounds to the even neighbour.
  const int away = v < 0 ? v - 1 : v + 1;
  const int even = v % 2 == 0 ? v : away;
  const Reading half = read_integer(decimal + ".5");
  if (even >= -32768 && even <= 32767) {
    check(half.value == even);
  } else {
    check(half.failure == 6);
  }
}

struct Snapshot {
  explicit Snapshot(const RunSettings& s)
      : share(s.share),
        multiline(s.multiline),
        any_case(s.any_case),
        master_name(s.master_name),
        master_start_column(s.master_start_column),
        new_files_name(s.new_files_name),
        category_column(s.category_column),
        list_count(s.list_count()),
        last(s.lists.back()) {}

  bool share;
  bool multiline;
  bool any_case;
  std::string master_name;
  std::int16_t master_start_column;
  std::string new_files_name;
  std::int16_t category_column;
  int list_count;
  novrak::ListEntry last;
};

void check_line(std::string_view line, RunSettings& settings) {
  const Snapshot before(settings);
  const std::string key = line.empty() || line.front() == '*' ? std::string() : upper(line);
  const auto keyword = [&](std::string_view word) { return key.starts_with(word); };
  const bool numeric =
      keyword("/DIRSTARTCOL=") || keyword("/MASTERSTARTPOS=") || keyword("/OUTCATAT=");
  try {
    novrak::apply_configuration_line(line, settings);
  } catch (const Failure& failure) {
    check(failure.number() == 6 || failure.number() == 13);
    check(numeric);
    return;
  }
  const Snapshot after(settings);
  check(after.share == (before.share || keyword("/SHARE")));
  // A flag line sets its flag unless the rest, trimmed, is =NO or =OFF.
  const auto flag = [&](std::string_view word, bool was) {
    if (!keyword(word)) return was;
    std::string_view rest = std::string_view(key).substr(word.size());
    while (rest.starts_with(' ')) rest.remove_prefix(1);
    while (rest.ends_with(' ')) rest.remove_suffix(1);
    return rest != "=NO" && rest != "=OFF";
  };
  check(after.multiline == flag("/MULTILINE", before.multiline));
  check(after.any_case == flag("/ANYCASE", before.any_case));
  check(after.list_count == before.list_count + (keyword("/ADDLIST=") ? 1 : 0));
  if (!keyword("/MASTERLIST=")) check(after.master_name == before.master_name);
  if (!keyword("/OUTFILE=")) check(after.new_files_name == before.new_files_name);
  if (!keyword("/MASTERSTARTPOS=")) check(after.master_start_column == before.master_start_column);
  if (!keyword("/OUTCATAT=")) check(after.category_column == before.category_column);
  if (keyword("/ADDLIST=")) {
    check(after.last.header.empty() && after.last.start_column == 1);
  } else {
    if (!keyword("/HEADER=")) check(after.last.header == before.last.header);
    if (!keyword("/DIRSTARTCOL=")) check(after.last.start_column == before.last.start_column);
    check(after.last.path == before.last.path);
  }
  check(stored_form(after.master_name) && stored_form(after.new_files_name));
  check(stored_form(after.last.path) && stored_form(after.last.header));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  RunSettings settings;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    check_line(line, settings);
    check_integer(line);
    start = end + 1;
  }
  check_integer(input);
  if (size >= 2) {
    std::int16_t v;
    std::memcpy(&v, data, sizeof v);
    check_round_trips(v, input.substr(2));
  }
  return 0;
}
