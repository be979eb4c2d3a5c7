/*
 * Derives a list's category code from its header line and writes that header, set in by one blank,
 * to the new-files list. category_code hands everything after the marker to split_path, whose
 * 1-based positions leave 0 free to mean that no backslash was found.
 */
#include "category/category_code.h"

#include "textio/files/text_channel.h"
#include "textio/text.h"

namespace novrak {

std::size_t find_last(std::string_view text, char c) {
  std::size_t found = 0;
  for (std::size_t at = text.find(c); at != std::string_view::npos; at = text.find(c, at + 1)) {
    found = at + 1;
  }
  return found;
}

std::string split_path(std::string_view path_as_given) {
  const std::string upper = upper_cased(path_as_given);
  const std::string_view path = strip_trailing(upper, '\\');
  if (path.empty()) return {};
  std::size_t start;  // 1-based
  if (std::size_t backslash = find_last(path, '\\'); backslash > 0) {
    start = backslash + 1;
  } else {
    start = (path.size() >= 2 && path[1] == ':') ? 3 : 1;
  }
  std::size_t dot = path.find('.');
  dot = (dot == std::string_view::npos) ? path.size() + 1 : dot + 1;
  // The first dot may lie in a directory: C:\A.B\FILE.TXT gives start 8 and dot 5, and the
  // unsigned dot - start would wrap around.
  if (start > path.size() || start > dot) return {};
  return std::string(path.substr(start - 1, dot - start));
}

CategoryCode category_code(std::string_view header, int category_column) {
  if (category_column <= 0) return {};
  const std::size_t marker = header.find(kCategoryMarker);
  if (marker == std::string_view::npos) return {};
  std::string code = split_path(header.substr(marker + kCategoryMarker.size())).substr(0, 3);
  // Pads a short name, so AB becomes "AB " and an empty base name three blanks, distinct from the
  // empty code returned above.
  code.resize(3, kBlank);
  return code;
}

std::string header_line(std::string_view header) {
  std::string line(1, kBlank);
  line += header;
  return line;
}

void write_header_line(TextWriter& new_files, std::string_view header) {
  new_files.write_text(header_line(header), true);
}

}  // namespace novrak
