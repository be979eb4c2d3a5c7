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

std::string command_tail(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += kBlank;
    joined += argv[i];
  }
  std::string_view tail = joined;
  const std::size_t first = tail.find_first_not_of(kBlank);
  tail.remove_prefix(first == std::string_view::npos ? tail.size() : first);
  const std::size_t cut = tail.find_first_of(std::string_view("\r\0", 2));
  if (cut != std::string_view::npos) tail = tail.substr(0, cut);
  return upper_cased(tail);
}

}  // namespace novrak
