/*
 * Follows a name component by component through a tree of directory nodes, swaps in the host's
 * spelling of each, and passes the result to the wrapped file system. Every public call starts
 * with the walk in find, which has list fill a node before it looks a component up there and gets
 * the next node from child. Nodes live as long as the cache, so the plain pointers between them
 * stay valid.
 */
#include "textio/files/directory_cache.h"

#include <algorithm>
#include <iterator>

#include "textio/interrupt.h"
#include "textio/text.h"

namespace novrak {

DirectoryCache::DirectoryCache(FileSystem& host) : host_(host) {}

void DirectoryCache::add_entry(Node& directory, DirectoryEntry entry) {
  std::string key = upper_cased(entry.name);
  const std::size_t index = directory.entries.size();
  directory.entries.push_back(std::move(entry));
  const auto [found, added] = directory.by_name.try_emplace(std::move(key), index);
  if (added) return;
  // Of case twins, the entry of exactly the upper-cased name wins, else the
  // smallest.
  const std::string& kept = directory.entries[found->second].name;
  const std::string& name = directory.entries[index].name;
  // If b.lst, B.lst and B.LST arrive in that order, the index moves to B.lst, as 'B' sorts before
  // 'b', and then to B.LST, which equals the key and is not displaced again.
  if (kept != found->first && (name == found->first || name < kept)) found->second = index;
}

void DirectoryCache::list(Node& directory, const ResolvedName& host) {
  if (directory.listed) return;
  try {
    std::vector<DirectoryEntry> listing = host_.list_directory(host);
    directory.entries.reserve(listing.size());
    directory.by_name.reserve(listing.size());
    // A directory of a hundred thousand names takes a while to take in.
    for (DirectoryEntry& entry : listing) {
      stop_if_interrupted();
      add_entry(directory, std::move(entry));
    }
  } catch (const Failure& failure) {
    directory.entries.clear();
    directory.by_name.clear();
    // Running out of memory is the run's failure, not the directory's.
    if (failure.code() == FailureCode::kOutOfMemory) throw;
    // The refusal becomes the directory's lasting answer: listed is still set below, so the host
    // is not asked again.
    directory.refusal = failure;
  } catch (...) {
    // An interrupt leaves this way with listed still false, so a later call lists afresh; entries
    // left behind would then be in the node twice.
    directory.entries.clear();
    directory.by_name.clear();
    throw;
  }
  directory.listed = true;
}

DirectoryCache::Node& DirectoryCache::child(Node& directory, const ResolvedName& host,
                                            const std::string& host_component,
                                            bool linked_directory) {
  const auto known = directory.children.find(host_component);
  if (known != directory.children.end()) return *known->second;
  std::optional<FileIdentity> identity;
  if (linked_directory) {
    ResolvedName target = host;
    target.components.push_back(host_component);
    identity = host_.identify(target);
    if (identity) {
      if (const auto reached = linked_directories_.find(*identity);
          reached != linked_directories_.end()) {
        directory.children.emplace(host_component, reached->second);
        return *reached->second;
      }
    }
  }
  // Each node has its own allocation, so growing the vector moves no node that a pointer refers
  // to.
  Node& made = *nodes_.emplace_back(std::make_unique<Node>());
  directory.children.emplace(host_component, &made);
  if (identity) {
    made.identity = identity;
    // A link D\L0 to '.' gets its own node on the first visit, since D reached by its own name is
    // not in this map; D\L0\L0 then finds that node here.
    linked_directories_.emplace(*identity, &made);
  }
  return made;
}

DirectoryCache::Found DirectoryCache::find(const ResolvedName& name) {
  Found found;
  ResolvedName& host = found.host;
  host.drive = name.drive;
  host.text = name.text;
  host.components.reserve(name.components.size());
  Node* node = &drives_[name.drive];
  for (const std::string& component : name.components) {
    // For NEW\A.LST with no NEW in a listed root, NEW leaves no node, so A.LST is copied as
    // resolved and the parent dropped; otherwise open_for_write could add A.LST to the root.
    if (component.empty() || node == nullptr) {
      if (!component.empty()) found.parent = nullptr;  // beyond what was listed
      host.components.push_back(component);
      continue;
    }
    // Here host names the directory itself. The component joins it only at the end of the round,
    // because child needs the directory's name too.
    list(*node, host);
    found.parent = node;
    const auto entry = node->by_name.find(component);
    const bool matched = entry != node->by_name.end();
    std::string host_component = matched ? node->entries[entry->second].name : component;
    // Within a directory that could not be listed the host decides.
    if (matched || node->refusal) {
      const bool linked_directory =
          matched && node->entries[entry->second].link && node->entries[entry->second].directory;
      node = &child(*node, host, host_component, linked_directory);
    } else {
      node = nullptr;
    }
    host.components.push_back(std::move(host_component));
  }
  found.node = node;
  return found;
}

std::unique_ptr<ReadableFile> DirectoryCache::open_for_read(const ResolvedName& name) {
  return host_.open_for_read(find(name).host);
}

std::unique_ptr<WritableFile> DirectoryCache::open_for_write(const ResolvedName& name) {
  Found found = find(name);
  std::unique_ptr<WritableFile> file = host_.open_for_write(found.host);
  if (found.node != nullptr) {
    found.node->identity.reset();  // the file may be new where another was
    return file;
  }
  // The new file is in a directory that was listed, or the open would have
  // failed: it joins that listing under the name it was created with.
  Node* parent = found.parent;
  if (parent != nullptr && !parent->refusal && !found.host.components.empty()) {
    add_entry(*parent, {found.host.components.back(), false});
  }
  return file;
}

std::optional<FileIdentity> DirectoryCache::identify(const ResolvedName& name) {
  Found found = find(name);
  if (found.node == nullptr) return std::nullopt;
  // The outer optional tells whether the host was asked, the inner one what it answered, so an
  // answer of none is remembered too.
  if (!found.node->identity) found.node->identity = host_.identify(found.host);
  return *found.node->identity;
}

bool DirectoryCache::is_pipe_or_device(const ResolvedName& name) {
  Found found = find(name);
  return found.node != nullptr && host_.is_pipe_or_device(found.host);
}

std::vector<DirectoryEntry> DirectoryCache::list_directory(const ResolvedName& name) {
  Found found = find(name);
  if (found.node == nullptr) return {};
  Node& listed = *found.node;
  // The walk lists the directories it passes through, not the node it ends at.
  list(listed, found.host);
  if (listed.refusal) throw *listed.refusal;
  std::vector<DirectoryEntry> entries;
  entries.reserve(listed.entries.size());
  // Dangling links stay in the node's own entries, so find still matches them.
  std::ranges::copy_if(listed.entries, std::back_inserter(entries),
                       [](const DirectoryEntry& entry) { return !entry.dangling; });
  return entries;
}

void DirectoryCache::probe_for_write(const ResolvedName& name) {
  host_.probe_for_write(find(name).host);
}

}  // namespace novrak
