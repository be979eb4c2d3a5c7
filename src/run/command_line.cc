#include "run/command_line.h"

#include "textio/text.h"

namespace novrak {
namespace {

bool remove_first(std::string& text, std::string_view word) {
  const std::size_t at = text.find(word);
  if (at == std::string::npos) return false;
  text.erase(at, word.size());
  return true;
}

}  // namespace

CommandLine parse_command_line(std::string_view tail) {
  CommandLine line;
  std::string rest = upper_cased(tail);
  line.batch = remove_first(rest, "/B");
  line.share = remove_first(rest, "/SHARE");
  const std::size_t first = rest.find_first_not_of(kBlank);
  if (first != std::string::npos) line.configuration_name = rest.substr(first);
  return line;
}

}  // namespace novrak
