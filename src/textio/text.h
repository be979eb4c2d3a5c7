// Helpers on texts of single-byte characters. The blank is code 32 only;
// upper-casing changes only the letters a to z.
#pragma once

#include <string>
#include <string_view>

namespace novrak {

constexpr char kBlank = ' ';

inline char upper_case(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string upper_cased(std::string_view text);

// The text without the run of `c` at its end; a text made only of `c`
// becomes empty, a text not ending in `c` stays unchanged.
std::string_view strip_trailing(std::string_view text, char c);

// The text without the run of `c` at its start.
std::string_view strip_leading(std::string_view text, char c);

// The text without blanks at either end (tabs stay).
std::string_view trim_value(std::string_view text);

}  // namespace novrak
