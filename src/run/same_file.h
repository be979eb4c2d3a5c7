// Which names of a run reach one file: the same host file through any
// spelling, link or hard link, or, where no file is there yet, the same
// resolved name (compared without the blanks that pad a base name or an
// extension, and without regard to case). The new-files list must never be
// one of the run's inputs, nor a name that one of its list patterns
// matches.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/run_settings.h"
#include "textio/files/file_system.h"

namespace novrak {

struct FileKey {
  // Empty when the name cannot be resolved: such a name reaches no file.
  std::optional<ResolvedName> name;
  // The host file, when there is one.
  std::optional<FileIdentity> host;
};

// Never fails.
FileKey file_key(FileSystem& file_system, std::string_view name);

bool same_file(const FileKey& first, const FileKey& second);

// Names with their keys, each found again by any key that is the same file.
class FileKeySet {
 public:
  // The first name added whose file `key` is; null when there is none.
  const std::string* find(const FileKey& key) const;
  void add(const FileKey& key, const std::string& name);

 private:
  std::map<FileIdentity, std::string> by_host_;
  std::map<std::pair<char, std::vector<std::string>>, std::string> by_name_;
};

// The first input of the run (the configuration file, the master list, each
// BBS list in turn) that the new-files list reaches; none when it reaches
// none of them. `hosts`, when given, receives the host file of each input
// looked at that reaches one.
std::optional<std::string> input_reached_by_new_files(FileSystem& file_system,
                                                      const RunSettings& settings,
                                                      std::vector<FileIdentity>* hosts = nullptr);

// Raises 55 (File already open) when the new-files list reaches an input.
// Returns the host files the inputs' names reach now, for the check of the
// file opened.
std::vector<FileIdentity> refuse_input_as_new_files(FileSystem& file_system,
                                                    const RunSettings& settings);

// The lists whose path is a pattern, in order, as the configuration gave
// them (before expand_list_patterns replaces them by their matches).
std::vector<ListEntry> list_patterns_of(const RunSettings& settings);

// The patterns among `patterns` that match the new-files list's resolved
// name, whether or not a file is there, in order; none when the name cannot
// be resolved. While the new-files list is an archive, also a pattern whose
// part before a separator matches it, which would read it as one.
std::vector<ListEntry> patterns_matching_new_files(FileSystem& file_system,
                                                   const std::vector<ListEntry>& patterns,
                                                   const RunSettings& settings);

// "matched by the pattern PATTERN"
std::string matched_by_pattern_text(std::string_view pattern);

// Raises 55 (File already open) when one of `patterns` matches the new-files
// list's name, with the first such pattern and its configuration line named
// in the failure's diagnostic: the failure names `refused`, which is set to
// the new-files list's name and that pattern, and must outlive the failure's
// handling.
void refuse_pattern_matching_new_files(std::string& refused, FileSystem& file_system,
                                       const std::vector<ListEntry>& patterns,
                                       const RunSettings& settings);

}  // namespace novrak
