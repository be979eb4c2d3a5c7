/*
 * Tells whether two names reach one file, and uses that to keep the new-files list apart from the
 * run's inputs. file_key turns a name into a key of resolved name and host identity, which
 * same_file and FileKeySet compare. Inputs are checked by key, while list patterns are matched
 * against the new-files list's resolved name. The two refuse_ functions turn a hit into a failure.
 */
#include "run/same_file.h"

#include "failure/failure.h"
#include "run/list_patterns.h"
#include "run/name_pattern.h"
#include "run/run_messages.h"
#include "textio/files/archive_reader.h"
#include "textio/files/name_resolution.h"

namespace novrak {
namespace {

constexpr std::string_view kMatchedByPattern = "matched by the pattern ";
constexpr std::string_view kOf = " of ";

// Where a resolved name points when no host file is there to tell.
std::pair<char, std::vector<std::string>> place(const ResolvedName& name) {
  return {name.drive, name.components};
}

// The key of the archive a name reaches into ("C:\IN\X.ZIP\FILES.BBS",
// "C:\IN\X.ZIP\*.BBS" reach into C:\IN\X.ZIP); none when it reaches into
// none.
FileKey archive_key(FileSystem& file_system, std::string_view name) {
  // Tries the longest prefix first: "C:\IN\X.ZIP\FILES.BBS" gives "C:\IN\X.ZIP", then "C:\IN",
  // then "C:". The test before the decrement ends the unsigned count at 0 and skips an empty name.
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] != '\\' && name[i] != '/') continue;
    FileKey key = file_key(file_system, name.substr(0, i));
    // A key with a host always has a name, because file_key resolves the name first; that makes
    // the dereference valid.
    if (key.host && is_archive_file(file_system, *key.name)) return key;
  }
  return {};
}

}  // namespace

FileKey file_key(FileSystem& file_system, std::string_view name) {
  FileKey key;
  try {
    key.name = resolve_name(name);
  } catch (const Failure&) {
    // Both parts are still empty here, and the comparisons below treat such a key as reaching
    // nothing.
    return key;
  }
  key.host = file_system.identify(*key.name);
  return key;
}

bool same_file(const FileKey& first, const FileKey& second) {
  // Two names that cannot be resolved are not the same file, even when spelled alike.
  if (!first.name || !second.name) return false;
  // Equal identities settle the answer, but differing or absent ones do not: the resolved names
  // are still compared.
  if (first.host && second.host && *first.host == *second.host) return true;
  return place(*first.name) == place(*second.name);
}

// The host identity is tried first, so a link or another spelling is found before the name is
// looked up. The pointer leads into the set's own map and is valid only while the set lives.
const std::string* FileKeySet::find(const FileKey& key) const {
  if (!key.name) return nullptr;
  if (key.host) {
    if (const auto found = by_host_.find(*key.host); found != by_host_.end()) return &found->second;
  }
  const auto found = by_name_.find(place(*key.name));
  return found == by_name_.end() ? nullptr : &found->second;
}

void FileKeySet::add(const FileKey& key, const std::string& name) {
  if (!key.name) return;
  // emplace leaves an existing entry alone, so the first name added stays. Filling both maps lets
  // a later key without a host file still be found by name.
  if (key.host) by_host_.emplace(*key.host, name);
  by_name_.emplace(place(*key.name), name);
}

std::optional<std::string> input_reached_by_new_files(FileSystem& file_system,
                                                      const RunSettings& settings,
                                                      std::vector<FileIdentity>* hosts) {
  const FileKey new_files = file_key(file_system, settings.new_files_name);
  // An unresolvable new-files name ends the check before any input is looked at, so `hosts`
  // receives nothing.
  if (!new_files.name) return std::nullopt;
  const auto reaches = [&](const std::string& input) {
    FileKey key = file_key(file_system, input);
    // A list inside an archive is read from the archive's file.
    if (!key.host) {
      if (FileKey archive = archive_key(file_system, input); archive.host) key = std::move(archive);
    }
    // Recorded before the comparison, so the input that is reached is included; the inputs after
    // it are not, since the search stops there.
    if (hosts != nullptr && key.host) hosts->push_back(*key.host);
    return same_file(new_files, key);
  };
  if (reaches(settings.configuration_name)) return settings.configuration_name;
  if (reaches(settings.master_name)) return settings.master_name;
  // Slot 0 holds no configured list, so the count starts at 1.
  for (std::size_t i = 1; i < settings.lists.size(); ++i) {
    if (reaches(settings.lists[i].path)) return settings.lists[i].path;
  }
  return std::nullopt;
}

std::vector<FileIdentity> refuse_input_as_new_files(FileSystem& file_system,
                                                    const RunSettings& settings) {
  std::vector<FileIdentity> hosts;
  // Without a hit the search has gone through every input, so the vector returned covers them all.
  if (input_reached_by_new_files(file_system, settings, &hosts)) {
    raise_failure(FailureCode::kFileAlreadyOpen);
  }
  return hosts;
}

std::vector<ListEntry> list_patterns_of(const RunSettings& settings) {
  std::vector<ListEntry> patterns;
  for (std::size_t i = 1; i < settings.lists.size(); ++i) {
    if (is_list_pattern(settings.lists[i].path)) patterns.push_back(settings.lists[i]);
  }
  return patterns;
}

std::vector<ListEntry> patterns_matching_new_files(FileSystem& file_system,
                                                   const std::vector<ListEntry>& patterns,
                                                   const RunSettings& settings) {
  ResolvedName new_files;
  try {
    new_files = resolve_name(settings.new_files_name);
  } catch (const Failure&) {
    return {};
  }
  // A pattern matches by its whole, or by its part before a separator that
  // would reach into the new-files list while that is an archive.
  const auto matches = [&](std::string_view pattern) {
    try {
      return name_matches_pattern(resolve_pattern(pattern), new_files);
    } catch (const Failure&) {
      return false;  // a bad pattern matches nothing
    }
  };
  // Empty means not asked yet, so the archive test runs at most once for all the patterns.
  std::optional<bool> new_files_archive;  // looked at once, when needed
  const auto is_archive = [&] {
    if (!new_files_archive) new_files_archive = is_archive_file(file_system, new_files);
    return *new_files_archive;
  };
  std::vector<ListEntry> matching;
  for (const ListEntry& pattern : patterns) {
    const std::string_view path = pattern.path;
    bool matched = matches(path);
    for (std::size_t i = 0; i < path.size() && !matched; ++i) {
      // The name is matched first, so the file is looked at only for a prefix that fits. With the
      // new-files list at C:\OUT\N.ZIP, the pattern "C:\OUT\*.ZIP\*.BBS" is caught by its prefix
      // "C:\OUT\*.ZIP" if N.ZIP is an archive.
      if (path[i] == '\\' || path[i] == '/') matched = matches(path.substr(0, i)) && is_archive();
    }
    if (matched) matching.push_back(pattern);
  }
  return matching;
}

std::string matched_by_pattern_text(std::string_view pattern) {
  return std::string(kMatchedByPattern) + std::string(pattern);
}

void refuse_pattern_matching_new_files(std::string& refused, FileSystem& file_system,
                                       const std::vector<ListEntry>& patterns,
                                       const RunSettings& settings) {
  const std::vector<ListEntry> matching =
      patterns_matching_new_files(file_system, patterns, settings);
  if (matching.empty()) return;
  const ListEntry& pattern = matching.front();
  refused = settings.new_files_name + ", " + matched_by_pattern_text(pattern.path) +
            std::string(kOf) +
            configuration_line_name(settings.configuration_name, pattern.line_number);
  on_file(FileUse::kOpening, refused, [] { raise_failure(FailureCode::kFileAlreadyOpen); });
}

}  // namespace novrak
