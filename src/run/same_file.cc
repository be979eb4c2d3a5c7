/*
 * Decides whether two names reach the same file, by host identity where there is one and by
 * resolved drive and components otherwise. file_key builds the keys that same_file and FileKeySet
 * compare, and the check on the new-files list uses them to find an input it would overwrite.
 */
#include "run/same_file.h"

#include "failure/failure.h"
#include "textio/files/name_resolution.h"

namespace novrak {
namespace {

// Where a resolved name points when no host file is there to tell.
std::pair<char, std::vector<std::string>> place(const ResolvedName& name) {
  return {name.drive, name.components};
}

}  // namespace

FileKey file_key(FileSystem& file_system, std::string_view name) {
  FileKey key;
  try {
    key.name = resolve_name(name);
  } catch (const Failure&) {
    // A name that cannot be resolved gives a key without a name, which equals no key, not even
    // another such one.
    return key;
  }
  // Outside the try, so a failure from identify reaches the caller.
  key.host = file_system.identify(*key.name);
  return key;
}

bool same_file(const FileKey& first, const FileKey& second) {
  if (!first.name || !second.name) return false;
  // Host identity comes first because two different names, such as a link and its target, can
  // reach one file.
  if (first.host && second.host && *first.host == *second.host) return true;
  return place(*first.name) == place(*second.name);
}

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
  // emplace keeps an existing entry: after adding one file as A and then as B, find still gives A.
  if (key.host) by_host_.emplace(*key.host, name);
  by_name_.emplace(place(*key.name), name);
}

std::optional<std::string> input_reached_by_new_files(FileSystem& file_system,
                                                      const RunSettings& settings) {
  const FileKey new_files = file_key(file_system, settings.new_files_name);
  if (!new_files.name) return std::nullopt;
  const auto reaches = [&](const std::string& input) {
    return same_file(new_files, file_key(file_system, input));
  };
  // The answer is the name as the settings hold it, not the resolved one, and the first input
  // reached wins.
  if (reaches(settings.configuration_name)) return settings.configuration_name;
  if (reaches(settings.master_name)) return settings.master_name;
  for (std::size_t i = 1; i < settings.lists.size(); ++i) {
    if (reaches(settings.lists[i].path)) return settings.lists[i].path;
  }
  return std::nullopt;
}

void refuse_input_as_new_files(FileSystem& file_system, const RunSettings& settings) {
  if (input_reached_by_new_files(file_system, settings)) {
    raise_failure(FailureCode::kFileAlreadyOpen);
  }
}

}  // namespace novrak
