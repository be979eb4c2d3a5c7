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

std::string_view trim_value(std::string_view text) {
  while (!text.empty() && text.front() == kBlank) text.remove_prefix(1);
  return strip_trailing(text, kBlank);
}

}  // namespace novrak
