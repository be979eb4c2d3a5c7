#include "run/list_patterns.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "failure/diagnostics.h"
#include "run/configuration.h"
#include "run/name_pattern.h"
#include "run/same_file.h"
#include "textio/files/file_system.h"
#include "textio/files/name_resolution.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr char kSeparator = '\\';

using Components = std::vector<std::string>;

// "C:\A\B" for the components A and B of drive C.
std::string name_text(char drive, const Components& components) {
  std::string text{drive, ':', kSeparator};
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) text += kSeparator;
    text += components[i];
  }
  return text;
}

class PatternMatcher {
 public:
  PatternMatcher(FileSystem& file_system, const RunSettings& settings)
      : file_system_(file_system),
        never_matched_{file_key(file_system, settings.configuration_name),
                       file_key(file_system, settings.master_name),
                       file_key(file_system, settings.new_files_name)} {}

  // The resolved names of the files `path` matches, in order.
  std::vector<std::string> matches(std::string_view path) {
    ResolvedName pattern;
    try {
      pattern = resolve_pattern(path);
    } catch (const Failure&) {
      return {};  // a bad name matches nothing
    }
    // A pattern ending in a separator names a directory, never a file.
    if (pattern.components.empty() || pattern.components.back().empty()) return {};
    std::vector<Components> found = {{}};
    for (std::size_t i = 0; i < pattern.components.size(); ++i) {
      const bool last = i + 1 == pattern.components.size();
      std::vector<Components> next;
      for (const Components& directory : found) {
        extend(pattern.drive, directory, pattern.components[i], last, next);
      }
      found = std::move(next);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const Components& components : found) {
      std::string name = name_text(pattern.drive, components);
      if (reachable(name)) names.push_back(std::move(name));
    }
    return names;
  }

 private:
  // Adds to `next` the directory's entries that `component` matches: files
  // for the last component, directories for the others.
  void extend(char drive, const Components& directory, const std::string& component, bool last,
              std::vector<Components>& next) {
    if (component.empty()) {  // two separators in a row
      next.push_back(directory);
      next.back().push_back(component);
      return;
    }
    ResolvedName listed;
    listed.drive = drive;
    listed.components = directory;
    listed.text = name_text(drive, directory);
    std::set<std::string> names;  // host names differing only in case are one
    for (const DirectoryEntry& entry : file_system_.list_directory(listed)) {
      if (entry.directory == last || !is_dos_name(entry.name)) continue;
      std::string name = upper_cased(entry.name);
      if (component_matches(component, name)) names.insert(std::move(name));
    }
    for (const std::string& name : names) {
      next.push_back(directory);
      next.back().push_back(name);
    }
  }

  // A match is kept when its whole name can be opened and it is none of the
  // files that never match.
  bool reachable(const std::string& name) {
    const FileKey key = file_key(file_system_, name);
    if (!key.name) return false;  // longer than a resolved name may be
    return std::none_of(std::begin(never_matched_), std::end(never_matched_),
                        [&](const FileKey& other) { return same_file(key, other); });
  }

  FileSystem& file_system_;
  const FileKey never_matched_[3];
};

}  // namespace

bool is_list_pattern(std::string_view path) { return std::ranges::any_of(path, is_wildcard); }

void expand_list_patterns(FileSystem& file_system, RunSettings& settings,
                          const ListingFailed& listing_failed) {
  const auto first_pattern =
      std::find_if(settings.lists.begin() + 1, settings.lists.end(),
                   [](const ListEntry& list) { return is_list_pattern(list.path); });
  if (first_pattern == settings.lists.end()) return;
  PatternMatcher matcher(file_system, settings);
  std::vector<ListEntry> lists(settings.lists.begin(), first_pattern);
  const auto add = [&](ListEntry list) {
    if (lists.size() > static_cast<std::size_t>(kMaxLists)) raise_failure(FailureCode::kOverflow);
    lists.push_back(std::move(list));
  };
  for (auto list = first_pattern; list != settings.lists.end(); ++list) {
    if (!is_list_pattern(list->path)) {
      add(*list);
      continue;
    }
    std::vector<std::string> names;
    try {
      // A failure here, a directory that cannot be listed, names the pattern.
      names = on_file(FileUse::kReading, list->path, [&] { return matcher.matches(list->path); });
    } catch (const Failure& failure) {
      if (!listing_failed) throw;
      listing_failed(*list, failure);
    }
    if (names.empty()) add(*list);
    // Each match is the pattern's list under the match's name.
    for (std::string& name : names) {
      ListEntry match = *list;
      match.path = std::move(name);
      add(std::move(match));
    }
  }
  settings.lists = std::move(lists);
}

}  // namespace novrak
