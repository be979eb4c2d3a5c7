/*
 * Joins the program's arguments into one upper-cased tail, then takes the switches out of it by
 * text search and keeps the rest as the configuration name.
 */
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
  // The order matters: taking "/B" out of "/SHAR/BE" leaves "/SHARE", which the next search then
  // finds.
  line.batch = remove_first(rest, "/B");
  line.share = remove_first(rest, "/SHARE");
  line.quiet = remove_first(rest, "/Q");
  const std::string_view name = strip_leading(rest, kBlank);
  if (!name.empty()) line.configuration_name = name;
  return line;
}

std::string command_tail(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += kBlank;
    joined += argv[i];
  }
  std::string_view tail = strip_leading(joined, kBlank);
  // The explicit length 2 keeps the NUL in the search set.
  const std::size_t cut = tail.find_first_of(std::string_view("\r\0", 2));
  if (cut != std::string_view::npos) tail = tail.substr(0, cut);
  return upper_cased(tail);
}

}  // namespace novrak
