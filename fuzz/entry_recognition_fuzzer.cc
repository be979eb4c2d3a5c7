// Fuzzes recognize_entry with any line and any start column, under both name
// rules. The first two input bytes are the start column (little-endian
// int16), the rest the line. Checks what every accepted entry promises, not
// only the absence of crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "scan/entry_recognition.h"
#include "textio/text.h"

namespace {

using novrak::NameCase;
using novrak::NameKey;
using novrak::upper_case;

constexpr std::string_view kExcludedFirstCharacters = "/[]|<>+=;, ?*";

void check(bool condition) {
  if (!condition) std::abort();
}

struct RecognizedEntry {
  std::string_view cut_line;
  NameKey key;
};

// The line's entry, recognised as a copy and in a buffer where other bytes
// follow the line, as in a reader's buffer; the two must agree.
std::optional<RecognizedEntry> recognized(std::string_view line, std::int16_t start_column,
                                          NameCase name_case) {
  RecognizedEntry entry{};
  const bool copied = novrak::recognize_entry_copied(line, start_column, name_case, entry.key);
  std::string buffer(line);
  buffer.append(novrak::kEntryReach, 'A');
  NameKey key{};
  const bool in_buffer = novrak::recognize_entry(std::string_view(buffer).substr(0, line.size()),
                                                 start_column, name_case, key);
  check(in_buffer == copied);
  if (!copied) return std::nullopt;
  check(key.view() == entry.key.view());
  entry.cut_line = novrak::cut_line(line, start_column);
  return entry;
}

bool same(const std::optional<RecognizedEntry>& a, const std::optional<RecognizedEntry>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->cut_line == b->cut_line && a->key.view() == b->key.view();
}

// The cut line's name as the any-case rule reads it: up to the first blank
// or tab; empty unless it holds one dot with 1 to 8 bytes before it and 1 to
// 3 after.
std::string any_case_name(std::string_view cut) {
  const std::string_view name = cut.substr(0, cut.find_first_of(" \t"));
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || name.find('.', dot + 1) != std::string_view::npos) return "";
  const std::size_t after = name.size() - dot - 1;
  if (dot < 1 || dot > 8 || after < 1 || after > 3) return "";
  return std::string(name);
}

// What every entry under `name_case` promises.
void check_entry(std::string_view line, std::int16_t start_column, NameCase name_case) {
  const std::optional<RecognizedEntry> entry = recognized(line, start_column, name_case);
  // No state is kept between calls.
  check(same(entry, recognized(line, start_column, name_case)));
  // A start column of 1 or less examines the line from column 1; a larger one
  // is the same as recognising the line cut there with start column 1.
  if (start_column <= 1) {
    check(same(entry, recognized(line, 1, name_case)));
  } else if (line.size() >= static_cast<std::size_t>(start_column)) {
    const auto cut = recognized(line.substr(start_column - 1), 1, name_case);
    check(same(entry, cut));
  } else {
    check(!entry);  // shorter than the start column
  }
  if (!entry) return;

  const std::string_view cut = entry->cut_line;
  const std::string_view key = entry->key.view();
  // The cut line is the line's own tail, from the start column on.
  check(cut.data() >= line.data() && cut.data() + cut.size() == line.data() + line.size());
  check(cut.size() == line.size() - (start_column > 1 ? start_column - 1 : 0));
  check(!cut.empty());
  check(kExcludedFirstCharacters.find(cut.front()) == std::string_view::npos);
  check(!novrak::entry_bytes::kNeverFirst[static_cast<int>(name_case)]
                                         [static_cast<unsigned char>(cut.front())]);
  // The first word ends, at a blank, a tab or the line's end, by column 13.
  check(cut.substr(0, 13).find_first_of(" \t") != std::string_view::npos || cut.size() <= 12);

  check(key.size() == 12);
  check(key.front() == upper_case(cut.front()));
  std::string field(cut.substr(0, 12));
  for (char& c : field) c = upper_case(c == '\t' ? ' ' : c);
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    check(c < 'a' || c > 'z');
    check(c != '\t');
    // Every key byte comes from the name field, or is the dot or a blank
    // that the conversion puts in.
    check(c == ' ' || c == '.' || field.find(c) != std::string::npos);
  }
  check(key.find('.') != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::int16_t start_column;
  std::memcpy(&start_column, data, sizeof start_column);
  const std::string_view line(reinterpret_cast<const char*>(data) + 2, size - 2);

  check_entry(line, start_column, NameCase::kUpperOnly);
  check_entry(line, start_column, NameCase::kAnyCase);
  // Any case only adds entries: those of upper case keep their key, and each
  // added one is an 8.3 name with one dot, its key that name upper-cased.
  const auto upper_only = recognized(line, start_column, NameCase::kUpperOnly);
  const auto any_case = recognized(line, start_column, NameCase::kAnyCase);
  if (upper_only) {
    check(same(upper_only, any_case));
  } else if (any_case) {
    std::string name = any_case_name(any_case->cut_line);
    check(!name.empty());
    for (char& c : name) c = upper_case(c);
    name.resize(12, ' ');
    check(any_case->key.view() == name);
  }
  return 0;
}
