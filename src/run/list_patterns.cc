#include "run/list_patterns.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run/configuration.h"
#include "run/name_pattern.h"
#include "run/same_file.h"
#include "textio/files/archive_reader.h"
#include "textio/files/file_system.h"
#include "textio/files/name_resolution.h"
#include "textio/interrupt.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr char kSeparator = '\\';
// A whole component that stands for any number of directories, none
// included, and the most it stands for.
constexpr std::string_view kAnyDirectories = "**";
constexpr std::size_t kMaxDirectoriesDeep = 32;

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

// The new-files list is left out by its name alone: a file under another
// name that is it all the same (a hard link, a link to it) stays a list, so
// that the run refuses it as an input instead of writing over that file.
FileKey by_name_only(FileKey key) {
  key.host.reset();
  return key;
}

ResolvedName directory_name(char drive, const Components& components) {
  ResolvedName name;
  name.drive = drive;
  name.components = components;
  name.text = name_text(drive, components);
  return name;
}

// Walks the directories one pattern reaches, depth first, and hands out the
// files it matches in order; with "**", each file once.
class PatternMatcher {
 public:
  using Match = std::function<void(std::string name)>;

  PatternMatcher(FileSystem& file_system, const RunSettings& settings)
      : file_system_(file_system),
        never_matched_{file_key(file_system, settings.configuration_name),
                       file_key(file_system, settings.master_name),
                       by_name_only(file_key(file_system, settings.new_files_name))} {}

  // Calls `match` with the resolved name of each file `path` matches, in
  // order. Raises 64 when the pattern is a bad name, and the failure of a
  // directory on the way that cannot be listed.
  void expand(std::string_view path, const Match& match) {
    passed_over_.clear();
    pattern_ = resolve_pattern(path);
    // A pattern ending in a separator names a directory, never a file.
    if (pattern_.components.empty() || pattern_.components.back().empty()) return;
    match_ = &match;
    any_directories_ =
        std::ranges::find(pattern_.components, kAnyDirectories) != pattern_.components.end();
    found_ = FileKeySet();
    Components directory;
    expand_from(0, directory);
    std::ranges::sort(passed_over_);
  }

  // What the last call of expand passed over, as PassedOver has them.
  const std::vector<std::string>& passed_over() const { return passed_over_; }

 private:
  // Matches the pattern's components from `index` on in `directory`.
  void expand_from(std::size_t index, Components& directory) {
    const std::string& component = pattern_.components[index];
    const bool last = index + 1 == pattern_.components.size();
    if (component.empty()) {  // two separators in a row
      directory.push_back(component);
      expand_from(index + 1, directory);
      directory.pop_back();
      return;
    }
    if (component == kAnyDirectories) {
      // The last component names files, which "**" never stands for.
      if (!last) descend(index + 1, directory, directory.size());
      return;
    }
    for (const auto& [name, link] : entries(directory, last, component)) {
      directory.push_back(name);
      if (last) {
        found(directory);
      } else {
        expand_from(index + 1, directory);
      }
      directory.pop_back();
    }
  }

  // What "**" stands for: `directory` itself, then each directory below it
  // in order, down to kMaxDirectoriesDeep below the first (whose components
  // are the first `start` of `directory`), each followed by the rest of the
  // pattern from `index`. A link back to a directory on the way down from
  // the first is not entered; only a link can lead back.
  void descend(std::size_t index, Components& directory, std::size_t start) {
    expand_from(index, directory);
    if (directory.size() - start == kMaxDirectoriesDeep) return;
    for (const auto& [name, link] : entries(directory, false, "")) {
      directory.push_back(name);
      if (!link || !leads_back(directory, start)) descend(index, directory, start);
      directory.pop_back();
    }
  }

  // True when the last directory of `directory` is one of those before it,
  // from the first `start` components on.
  bool leads_back(const Components& directory, std::size_t start) {
    const std::optional<FileIdentity> target = identify(directory, directory.size());
    if (!target) return false;
    for (std::size_t size = start; size < directory.size(); ++size) {
      if (identify(directory, size) == target) return true;
    }
    return false;
  }

  std::optional<FileIdentity> identify(const Components& directory, std::size_t size) {
    const Components prefix(directory.begin(), directory.begin() + size);
    return file_system_.identify(directory_name(pattern_.drive, prefix));
  }

  // The upper-cased names, in order, of the entries of `directory` that a
  // DOS name reaches and that `component` matches (every one when it is
  // empty): files for the last component, directories for the others; each
  // with whether it is a link. Host names differing only in case are one.
  // The files among them that are not read are passed over.
  std::map<std::string, bool> entries(const Components& directory, bool files,
                                      const std::string& component) {
    std::map<std::string, bool> names;
    // A name opens the smallest of its host spellings (the upper-case one
    // when there is one, which is the smallest); the others are never read.
    std::map<std::string, std::string> read_spelling;
    const ResolvedName listed = directory_name(pattern_.drive, directory);
    for (const DirectoryEntry& entry : file_system_.list_directory(listed)) {
      stop_if_interrupted();
      if (entry.directory == files) continue;
      std::string name = upper_cased(entry.name);
      if (!is_dos_name(entry.name)) {
        if (files && plain_wildcard_match(component, name)) pass_over(listed, entry.name);
        continue;
      }
      if (component.empty() || component_matches(component, name)) {
        if (files) {
          const auto [read, first] = read_spelling.try_emplace(name, entry.name);
          if (!first) {
            pass_over(listed, std::max(read->second, entry.name));
            read->second = std::min(read->second, entry.name);
          }
        }
        names[std::move(name)] |= entry.link;
      }
    }
    return names;
  }

  void pass_over(const ResolvedName& directory, const std::string& host_name) {
    std::string name = directory.text;
    if (!directory.components.empty()) name += kSeparator;
    name += host_name;
    passed_over_.push_back(std::move(name));
  }

  // Hands out a match when its whole name can be opened, it is none of the
  // files that never match, and, for a pattern with "**", the pattern has not
  // reached its file before.
  void found(const Components& components) {
    std::string name = name_text(pattern_.drive, components);
    const FileKey key = file_key(file_system_, name);
    if (!key.name) return;  // longer than a resolved name may be
    if (std::ranges::any_of(never_matched_,
                            [&](const FileKey& other) { return same_file(key, other); })) {
      return;
    }
    if (any_directories_) {
      if (found_.find(key) != nullptr) return;
      found_.add(key, name);
    }
    (*match_)(std::move(name));
  }

  FileSystem& file_system_;
  const FileKey never_matched_[3];
  ResolvedName pattern_;
  const Match* match_ = nullptr;
  bool any_directories_ = false;
  FileKeySet found_;
  std::vector<std::string> passed_over_;
};

// The components of a name, split at its separators.
std::vector<std::string_view> components_of(std::string_view name) {
  std::vector<std::string_view> components;
  for (std::size_t end; (end = name.find(kSeparator)) != std::string_view::npos;) {
    components.push_back(name.substr(0, end));
    name.remove_prefix(end + 1);
  }
  components.push_back(name);
  return components;
}

// True when the archive `name` holds a text member that `members` matches;
// also when it is damaged, so that the run tells of the damage.
bool holds_members(FileSystem& file_system, const std::string& name, std::string_view members) {
  try {
    const ResolvedName resolved = resolve_name(name);
    std::unique_ptr<ReadableFile> file = file_system.open_for_read(resolved);
    const std::unique_ptr<ArchiveReader> archive = ArchiveReader::open(file, resolved.text);
    return archive && archive->next_member(upper_cased(members));
  } catch (const Failure& failure) {
    return failure.code() == FailureCode::kDeviceIoError;
  }
}

// Adds to `matches` the members `pattern` reaches inside archives: after
// each of its separators, the files the pattern before it matches that are
// archives holding a member the rest of it matches, each as the archive's
// name, a separator and that rest. All then come in the order of their
// names, component by component.
void add_archive_matches(FileSystem& file_system, PatternMatcher& matcher, const ListEntry& pattern,
                         std::vector<ListEntry>& matches) {
  const std::string_view path = pattern.path;
  const std::size_t plain_matches = matches.size();
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != kSeparator && path[i] != '/') continue;
    const std::string_view members = path.substr(i + 1);
    if (members.empty()) continue;
    std::vector<std::string> archives;
    try {
      matcher.expand(path.substr(0, i), [&](std::string name) { archives.push_back(name); });
    } catch (const Failure&) {
      continue;  // the pattern before it matches nothing that can be listed
    }
    for (const std::string& archive : archives) {
      if (!holds_members(file_system, archive, members)) continue;
      ListEntry& match = matches.emplace_back(pattern);
      match.path = archive + kSeparator + std::string(members);
    }
  }
  if (matches.size() == plain_matches) return;
  std::ranges::stable_sort(matches, [](const ListEntry& a, const ListEntry& b) {
    return std::ranges::lexicographical_compare(components_of(a.path), components_of(b.path));
  });
}

}  // namespace

bool is_list_pattern(std::string_view path) { return std::ranges::any_of(path, is_wildcard); }

void expand_list_patterns(FileSystem& file_system, RunSettings& settings,
                          const ListingFailed& listing_failed, const PassedOver& passed_over) {
  const auto first_pattern =
      std::find_if(settings.lists.begin() + 1, settings.lists.end(),
                   [](const ListEntry& list) { return is_list_pattern(list.path); });
  if (first_pattern == settings.lists.end()) return;
  PatternMatcher matcher(file_system, settings);
  std::vector<ListEntry> lists(settings.lists.begin(), first_pattern);
  // The table has a slot 0 that holds no list.
  const auto make_room = [&](std::size_t more) {
    if (lists.size() + more > static_cast<std::size_t>(kMaxLists)) {
      raise_failure(FailureCode::kOverflow);
    }
  };
  // Each match is the pattern's list under the match's name.
  std::vector<ListEntry> matches;
  try {
    for (auto list = first_pattern; list != settings.lists.end(); ++list) {
      if (!is_list_pattern(list->path)) {
        make_room(0);
        lists.push_back(*list);
        continue;
      }
      // A failure here, a directory that cannot be listed, names the pattern.
      // The name is held where it outlives the table it comes from, which a
      // failure replaces before it reaches its handler.
      static std::string expanding;
      expanding = list->path;
      matches.clear();
      try {
        on_file(FileUse::kReading, expanding, [&] {
          matcher.expand(list->path, [&](std::string name) {
            make_room(matches.size());
            ListEntry& match = matches.emplace_back(*list);
            match.path = std::move(name);
          });
        });
      } catch (const Failure& failure) {
        if (!listing_failed || failure.code() == FailureCode::kOverflow ||
            failure.code() == FailureCode::kOutOfMemory) {
          throw;
        }
        listing_failed(*list, failure);
        matches.clear();
      }
      if (passed_over && !matcher.passed_over().empty()) {
        passed_over(*list, matcher.passed_over());
      }
      add_archive_matches(file_system, matcher, *list, matches);
      if (!matches.empty()) make_room(matches.size() - 1);
      if (matches.empty()) {
        make_room(0);
        lists.push_back(*list);
      }
      std::ranges::move(matches, std::back_inserter(lists));
      matches.clear();
    }
  } catch (const Failure&) {
    // The lists as far as the expansion went, those of the pattern at hand
    // that fit included.
    const std::size_t table = static_cast<std::size_t>(kMaxLists) + 1;
    const std::size_t room = table - std::min(lists.size(), table);
    if (matches.size() > room) matches.erase(matches.begin() + room, matches.end());
    std::ranges::move(matches, std::back_inserter(lists));
    settings.lists = std::move(lists);
    throw;
  }
  settings.lists = std::move(lists);
}

}  // namespace novrak
