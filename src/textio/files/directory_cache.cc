#include "textio/files/directory_cache.h"

#include <algorithm>
#include <iterator>

#include "textio/text.h"

namespace novrak {
namespace {

// The drive and host path of a host name, as the key of what is kept of it.
std::pair<char, std::string> path_key(const ResolvedName& host) {
  std::string path;
  for (const std::string& component : host.components) {
    if (component.empty()) continue;
    path += '/';
    path += component;
  }
  return {host.drive, std::move(path)};
}

}  // namespace

DirectoryCache::DirectoryCache(FileSystem& host) : host_(host) {}

void DirectoryCache::add_entry(Directory& directory, DirectoryEntry entry) {
  std::string key = upper_cased(entry.name);
  const std::size_t index = directory.entries.size();
  directory.entries.push_back(std::move(entry));
  const auto [found, added] = directory.by_name.try_emplace(std::move(key), index);
  if (added) return;
  // Of case twins, the entry of exactly the upper-cased name wins, else the
  // smallest.
  const std::string& kept = directory.entries[found->second].name;
  const std::string& name = directory.entries[index].name;
  if (kept != found->first && (name == found->first || name < kept)) found->second = index;
}

DirectoryCache::Directory& DirectoryCache::directory(const ResolvedName& directory) {
  auto [slot, added] = directories_.try_emplace(path_key(directory));
  Directory& cached = slot->second;
  if (!added) return cached;
  try {
    for (DirectoryEntry& entry : host_.list_directory(directory)) {
      add_entry(cached, std::move(entry));
    }
  } catch (const Failure& failure) {
    // Running out of memory is the run's failure, not the directory's.
    if (failure.code() == FailureCode::kOutOfMemory) {
      directories_.erase(slot);
      throw;
    }
    cached.entries.clear();
    cached.by_name.clear();
    cached.refusal = failure;
  } catch (...) {
    directories_.erase(slot);
    throw;
  }
  return cached;
}

ResolvedName DirectoryCache::host_name(const ResolvedName& name, bool* missing) {
  ResolvedName host;
  host.drive = name.drive;
  host.text = name.text;
  host.components.reserve(name.components.size());
  bool lost = false;
  for (const std::string& component : name.components) {
    if (component.empty() || lost) {
      host.components.push_back(component);
      continue;
    }
    const Directory& parent = directory(host);
    const auto found = parent.by_name.find(component);
    if (found != parent.by_name.end()) {
      host.components.push_back(parent.entries[found->second].name);
      continue;
    }
    // Within a directory that could not be listed the host decides.
    lost = !parent.refusal;
    host.components.push_back(component);
  }
  if (missing != nullptr) *missing = lost;
  return host;
}

std::unique_ptr<ReadableFile> DirectoryCache::open_for_read(const ResolvedName& name) {
  return host_.open_for_read(host_name(name));
}

std::unique_ptr<WritableFile> DirectoryCache::open_for_write(const ResolvedName& name) {
  bool missing = false;
  ResolvedName host = host_name(name, &missing);
  std::unique_ptr<WritableFile> file = host_.open_for_write(host);
  // The file may be new, or a new file where a name reached none.
  identities_.erase(path_key(host));
  if (missing && !host.components.empty()) {
    // The new file is in a directory that was listed, or the open would have
    // failed: it joins that listing under the name it was created with.
    DirectoryEntry created{host.components.back(), false};
    host.components.pop_back();
    Directory& parent = directory(host);
    if (!parent.refusal) add_entry(parent, std::move(created));
  }
  return file;
}

std::optional<FileIdentity> DirectoryCache::identify(const ResolvedName& name) {
  bool missing = false;
  const ResolvedName host = host_name(name, &missing);
  if (missing) return std::nullopt;
  const auto [known, added] = identities_.try_emplace(path_key(host), std::nullopt);
  if (added) {
    try {
      known->second = host_.identify(host);
    } catch (...) {
      identities_.erase(known);
      throw;
    }
  }
  return known->second;
}

std::vector<DirectoryEntry> DirectoryCache::list_directory(const ResolvedName& name) {
  const Directory& listed = directory(host_name(name));
  if (listed.refusal) throw *listed.refusal;
  std::vector<DirectoryEntry> entries;
  entries.reserve(listed.entries.size());
  std::ranges::copy_if(listed.entries, std::back_inserter(entries),
                       [](const DirectoryEntry& entry) { return !entry.dangling; });
  return entries;
}

void DirectoryCache::probe_for_write(const ResolvedName& name) {
  host_.probe_for_write(host_name(name));
}

}  // namespace novrak
