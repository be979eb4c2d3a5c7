// `novrak --check`: a configuration read as a run would read it, its patterns
// expanded, and every file it names tried, without writing, asking or
// indexing anything. Each problem is one line naming where it is: a line of
// the configuration, or a list by its name. The report ends with the count
// of lists and problems ("670 lists, 0 problems").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "run/command_line.h"

namespace novrak {

class FileSystem;

// When the upper-cased command tail `tail` asks for a check ("--CHECK" as its
// first word), the command tail of the run to check: the rest of it, its
// leading blanks skipped. None otherwise.
std::optional<std::string> check_request(std::string_view tail);

struct CheckReport {
  std::string text;  // the report's lines, each ended by a line feed
  int problems = 0;
};

// Checks the run `command_line` describes. Opens the configuration file, the
// master list and each BBS list for reading and closes them again; never
// opens the new-files list. Failures of the files become problems; only
// running out of memory is raised.
CheckReport check_configuration(FileSystem& file_system, const CommandLine& command_line);

}  // namespace novrak
