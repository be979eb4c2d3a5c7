// A BBS list's header line in the new-files list and the three-character
// category code derived from it: the first three characters of the base name
// of the path that follows the marker "M! " in the header.
#pragma once

#include <string>
#include <string_view>

namespace novrak {

class TextWriter;

// Empty, or exactly three characters (three blanks is a present code).
using CategoryCode = std::string;

constexpr std::string_view kCategoryMarker = "M! ";

// 1-based position of the last `c` in `text`, 0 when there is none.
std::size_t find_last(std::string_view text, char c);

// The base name of a DOS path: after the last backslash (or a drive prefix),
// up to the first dot of the whole path; empty when that dot comes first.
std::string split_path(std::string_view path);

// The code for a header; empty when the category column is not above 0 or the
// header holds no marker.
CategoryCode category_code(std::string_view header, int category_column);

// The header's line in the new-files list: " " + header.
std::string header_line(std::string_view header);

// Writes header_line(header) + CR LF to `new_files`.
void write_header_line(TextWriter& new_files, std::string_view header);

}  // namespace novrak
