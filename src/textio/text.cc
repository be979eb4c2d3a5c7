/*
 * Upper-casing returns a new string, while trimming only narrows the view, so a trimmed result
 * points into the caller's characters and must not outlive them; an empty text ends either loop.
 */
#include "textio/text.h"

namespace novrak {

std::string upper_cased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper_case(c);
  return result;
}

std::string_view strip_trailing(std::string_view text, char c) {
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

std::string_view strip_leading(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  return text;
}

std::string_view trim_value(std::string_view text) {
  return strip_trailing(strip_leading(text, kBlank), kBlank);
}

}  // namespace novrak
