#include "scan/entry_recognition.h"

#include <algorithm>

namespace novrak {
namespace {

constexpr std::string_view kExcludedFirstCharacters = "/[]|<>+=;, ?*";

// 1-based position of the first `c` in the name field, 0 when absent.
std::size_t position_in_field(const NameKey& field, char c) {
  const auto* at = std::find(field.bytes.begin(), field.bytes.end(), c);
  return at == field.bytes.end() ? 0 : static_cast<std::size_t>(at - field.bytes.begin()) + 1;
}

}  // namespace

std::optional<RecognizedEntry> recognize_entry(std::string_view line, std::int16_t start_column) {
  if (static_cast<long>(line.size()) < start_column) return std::nullopt;
  std::string_view cut = line;
  if (start_column > 1) cut.remove_prefix(static_cast<std::size_t>(start_column - 1));

  if (cut.empty() || kExcludedFirstCharacters.find(cut.front()) != std::string_view::npos) {
    return std::nullopt;
  }
  // The first word must end (at a blank or the line's end) by column 13.
  if (std::min(cut.find(' '), cut.size()) > kNameKeyLength) return std::nullopt;

  NameKey field;
  field.bytes.fill(' ');
  std::copy_n(cut.begin(), std::min(cut.size(), kNameKeyLength), field.bytes.begin());
  const std::size_t blank = position_in_field(field, ' ');
  const std::size_t dot = position_in_field(field, '.');

  if (dot == 0) {
    // Directory-listing layout: base name in columns 1 to blank-1, extension
    // in columns 10 to 12.
    if (blank == 0 || blank > 9) return std::nullopt;
    NameKey converted;
    converted.bytes.fill(' ');
    auto out = std::copy_n(field.bytes.begin(), blank - 1, converted.bytes.begin());
    *out++ = '.';
    std::copy_n(field.bytes.begin() + 9, 3, out);
    field = converted;
  } else if (blank == 0 && dot > 9) {
    // A 12-character dotted name needs its dot within the first 9 columns.
    return std::nullopt;
  }
  // Any other dotted name stands as written, so a dotted name and the same
  // name in a directory listing give the same key.

  if (std::any_of(field.bytes.begin(), field.bytes.end(),
                  [](char c) { return c >= 'a' && c <= 'z'; })) {
    return std::nullopt;
  }
  return RecognizedEntry{cut, field};
}

}  // namespace novrak
