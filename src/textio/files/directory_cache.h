// A snapshot of the host directories a run looks into, kept in front of the
// host's FileSystem. Each directory is listed once, the first time a name
// passes through it or a pattern lists it; every later name in it is matched
// to its host entry from that listing, so that opening a file costs only the
// open itself. A component matches, without regard to case, the entry of
// exactly its resolved name, else the smallest (byte order) entry whose
// upper-cased name equals it. A component that matches nothing goes to the
// host as resolved, which refuses it as it refuses any missing file or
// directory; so does every component in a directory that cannot be listed.
// A file created through the cache joins its directory's listing; nothing
// else another process changes is seen until a new cache is made. A
// directory reached through a link is known by its host identity, so that
// links leading back up a tree (or to '.') make no new listings however
// many names pass through them: what the cache holds is bounded by the host
// directories, not by the names that reach them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "failure/failure.h"
#include "textio/files/file_system.h"

namespace novrak {

class DirectoryCache : public FileSystem {
 public:
  explicit DirectoryCache(FileSystem& host);

  std::unique_ptr<ReadableFile> open_for_read(const ResolvedName& name) override;
  std::unique_ptr<WritableFile> open_for_write(const ResolvedName& name) override;
  // None, without asking the host, when a listed directory on the way has no
  // entry for the next component. The host is asked once for each file.
  std::optional<FileIdentity> identify(const ResolvedName& name) override;
  // False, without asking the host, as identify gives none.
  bool is_pipe_or_device(const ResolvedName& name) override;
  // The listing taken the first time, or the failure met then, raised again;
  // links that reach nothing left out.
  std::vector<DirectoryEntry> list_directory(const ResolvedName& directory) override;
  void probe_for_write(const ResolvedName& name) override;

 private:
  // A host file or directory met on the way to a name; a directory's entries
  // once it has been listed.
  struct Node {
    bool listed = false;
    std::vector<DirectoryEntry> entries;
    // Upper-cased name to the index of the entry a component of that name
    // matches.
    std::unordered_map<std::string, std::size_t> by_name;
    std::optional<Failure> refusal;                       // the listing failed
    std::optional<std::optional<FileIdentity>> identity;  // once asked
    std::unordered_map<std::string, Node*> children;      // by host name
  };

  // `name` with each component replaced by the host entry it matches, and
  // the node of that host name; none when a listed directory on the way has
  // no entry for a component. `parent` is the directory of the last
  // component, when it was reached.
  struct Found {
    ResolvedName host;
    Node* node = nullptr;
    Node* parent = nullptr;
  };
  Found find(const ResolvedName& name);
  // Lists `directory`, whose host name is `host`, unless it has been.
  void list(Node& directory, const ResolvedName& host);
  static void add_entry(Node& directory, DirectoryEntry entry);
  // The node of the entry `host_component` of `directory`, made the first
  // time; `host` is the name of `directory`. A link to a directory is the
  // node of the directory it reaches.
  Node& child(Node& directory, const ResolvedName& host, const std::string& host_component,
              bool linked_directory);

  FileSystem& host_;
  std::map<char, Node> drives_;               // each drive's root
  std::vector<std::unique_ptr<Node>> nodes_;  // every other node
  // The directories reached through links, by their host identity.
  std::map<FileIdentity, Node*> linked_directories_;
};

}  // namespace novrak
