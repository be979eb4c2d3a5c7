// The settings of one run, filled with defaults, then by the command line and
// the configuration file. The list table's slot 0 only catches a /HEADER= or
// /DIRSTARTCOL= written before the first /ADDLIST=; slots 1 to list_count()
// hold the configured lists in configuration order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/command_line.h"

namespace novrak {

// One configured BBS list.
struct ListEntry {
  std::string path;    // upper-cased, trimmed, may be empty
  std::string header;  // upper-cased, trimmed, may be empty
  std::int16_t start_column = 1;
  long line_number = 0;  // of its /ADDLIST= in the configuration file
};

struct RunSettings {
  std::string configuration_name{kDefaultConfigurationName};
  bool batch = false;
  // /SHARE, kept as given: every file is opened the host's ordinary way,
  // which never keeps another process from reading or writing it.
  bool share = false;
  bool quiet = false;  // /Q: each pass's row written once, and a totals line
  std::string master_name = "UPLOADS.DIR";
  std::int16_t master_start_column = 1;
  std::string new_files_name = "NEWFILES.DIR";
  std::int16_t category_column = 0;  // 0 or less: no category codes
  bool multiline = false;            // write the continuation lines of new entries
  bool any_case = false;             // accept 8.3 names in lower case
  bool drop_empty_headers = false;   // a header line only above a new entry
  std::vector<ListEntry> lists = {ListEntry{"", "", 0}};

  std::int16_t list_count() const { return static_cast<std::int16_t>(lists.size() - 1); }
};

// The settings the command line gives, before the configuration file is read.
inline RunSettings settings_of(const CommandLine& command_line) {
  RunSettings settings;
  settings.batch = command_line.batch;
  settings.share = command_line.share;
  settings.quiet = command_line.quiet;
  settings.configuration_name = command_line.configuration_name;
  return settings;
}

}  // namespace novrak
