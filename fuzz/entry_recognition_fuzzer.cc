// Fuzzes recognize_entry with any line and any start column. The first two
// input bytes are the start column (little-endian int16), the rest the line.
// Checks what every accepted entry promises, not only the absence of crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "scan/entry_recognition.h"

namespace {

using novrak::RecognizedEntry;

constexpr std::string_view kExcludedFirstCharacters = "/[]|<>+=;, ?*";

void check(bool condition) {
  if (!condition) std::abort();
}

bool same(const std::optional<RecognizedEntry>& a, const std::optional<RecognizedEntry>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->cut_line == b->cut_line && a->key.view() == b->key.view();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::int16_t start_column;
  std::memcpy(&start_column, data, sizeof start_column);
  const std::string_view line(reinterpret_cast<const char*>(data) + 2, size - 2);

  const std::optional<RecognizedEntry> entry = novrak::recognize_entry(line, start_column);
  // No state is kept between calls.
  check(same(entry, novrak::recognize_entry(line, start_column)));
  // A start column of 1 or less examines the line from column 1; a larger one
  // is the same as recognising the line cut there with start column 1.
  if (start_column <= 1) {
    check(same(entry, novrak::recognize_entry(line, 1)));
  } else if (line.size() >= static_cast<std::size_t>(start_column)) {
    const auto cut = novrak::recognize_entry(line.substr(start_column - 1), 1);
    check(same(entry, cut));
  } else {
    check(!entry);  // shorter than the start column
  }
  if (!entry) return 0;

  const std::string_view cut = entry->cut_line;
  const std::string_view key = entry->key.view();
  // The cut line is the line's own tail, from the start column on.
  check(cut.data() >= line.data() && cut.data() + cut.size() == line.data() + line.size());
  check(cut.size() == line.size() - (start_column > 1 ? start_column - 1 : 0));
  check(!cut.empty());
  check(kExcludedFirstCharacters.find(cut.front()) == std::string_view::npos);
  // The first word ends, at a blank or the line's end, by column 13.
  check(cut.substr(0, 13).find(' ') != std::string_view::npos || cut.size() <= 12);

  check(key.size() == 12);
  check(key.front() == cut.front());
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    check(c < 'a' || c > 'z');
    // Every key byte comes from the name field, or is the dot or a blank
    // that the conversion puts in.
    check(c == ' ' || c == '.' || cut.substr(0, 12).find(c) != std::string_view::npos);
  }
  check(key.find('.') != std::string_view::npos);
  return 0;
}
