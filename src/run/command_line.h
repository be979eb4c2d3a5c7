// The command line: the switches /B, /SHARE and /Q, found by plain text
// search anywhere in the command tail and removed, and the configuration file
// name, which is what remains.
#pragma once

#include <string>
#include <string_view>

namespace novrak {

constexpr std::string_view kDefaultConfigurationName = "NOVRAK.CFG";

struct CommandLine {
  bool batch = false;
  bool share = false;
  bool quiet = false;  // /Q: a console short enough for a log
  std::string configuration_name{kDefaultConfigurationName};
};

// The command tail built from the program's arguments: the arguments joined
// by single blanks, leading blanks skipped, cut at the first CR or NUL, the
// letters a to z upper-cased, trailing blanks kept.
std::string command_tail(int argc, const char* const* argv);

// `tail` is the command tail as command_tail gives it (upper-cased). Only the
// first "/B", then the first "/SHARE", then the first "/Q" count, each looked
// for in what the ones before it left. The remaining text loses its
// leading blanks; when nothing is left the default name stays. Trailing
// blanks stay ("MY.CFG /B" names "MY.CFG ").
CommandLine parse_command_line(std::string_view tail);

}  // namespace novrak
