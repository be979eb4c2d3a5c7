// Lines of a BBS file list for the micro-benchmarks, in the proportions of a
// real list: entries in the dotted and the directory-listing layout (about
// 45%), continuation lines of descriptions, headings, separators and empty
// lines. Deterministic for a seed.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace novrak::bench {

inline constexpr std::array<std::string_view, 12> kExtensions = {
    "ZIP", "ZIP", "ZIP", "ARJ", "LZH", "EXE", "TXT", "DOC", "GIF", "ZOO", "COM", ""};
inline constexpr std::array<std::string_view, 16> kWords = {
    "shareware", "utility", "for", "DOS", "text", "editor", "with", "VGA",
    "graphics",  "viewer",  "and", "a",   "fast", "ZMODEM", "QWK",  "reader"};
inline constexpr std::array<std::string_view, 6> kOtherLines = {
    "",
    "-----",
    "=====",
    "AREA 12 - UTILITIES",
    "   *** Communications ***",
    "------------------------------------------------------------"};

// An upper-case 8.3 name as (base, extension).
inline std::pair<std::string, std::string_view> make_name(std::mt19937& random) {
  static constexpr std::string_view kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  std::string base(1, kCharacters[random() % 26]);
  const std::size_t length = 3 + random() % 6;
  while (base.size() < length) base += kCharacters[random() % kCharacters.size()];
  return {base, kExtensions[random() % kExtensions.size()]};
}

inline std::string make_description(std::mt19937& random, std::size_t length) {
  std::string text;
  while (text.size() < length) {
    if (!text.empty()) text += ' ';
    text += kWords[random() % kWords.size()];
  }
  return text;
}

// `count` lines without line ends, prefixed with `start_column - 1` blanks.
inline std::vector<std::string> make_list_lines(std::size_t count, std::uint32_t seed,
                                                int start_column = 1) {
  std::mt19937 random(seed);
  const std::string prefix(start_column > 1 ? start_column - 1 : 0, ' ');
  std::vector<std::string> lines;
  lines.reserve(count);
  while (lines.size() < count) {
    const unsigned roll = random() % 100;
    std::string line;
    if (roll < 45) {
      const auto [base, extension] = make_name(random);
      const std::string size = std::to_string(100 + random() % 9999900);
      std::string name;
      if (roll < 25) {  // dotted: 'EDITOR.EXE    12345  01-02-93  A text editor'
        name = extension.empty() ? base : base + "." + std::string(extension);
        name.resize(13, ' ');
        line = name + std::string(8 - size.size(), ' ') + size + "  01-02-93  ";
      } else {  // directory listing: 'FOO      ZIP    987  1-01-90  desc'
        name = base;
        name.resize(9, ' ');
        name += extension;
        name.resize(13, ' ');
        line = name + std::string(9 - size.size(), ' ') + size + "   1-01-90  ";
      }
      line += make_description(random, 30 + random() % 20);
    } else if (roll < 70) {
      line = std::string(35, ' ') + make_description(random, 30 + random() % 25);
    } else if (roll < 95) {
      line = "| " + make_description(random, 30 + random() % 25);
    } else {
      line = std::string(kOtherLines[random() % kOtherLines.size()]);
    }
    lines.push_back(line.empty() ? line : prefix + line);
  }
  return lines;
}

}  // namespace novrak::bench
