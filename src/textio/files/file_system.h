// The host's file services as the text-file layer uses them: opening a file
// named by a resolved name for reading or for writing, and reading, writing,
// cutting and closing it; telling which host file a name or an open file
// reaches, listing a directory, and trying whether a name could be opened for
// writing. Every refusal raises a Failure with its file failure number;
// nothing returns an error.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "textio/files/name_resolution.h"

namespace novrak {

// The host calls, named so that failures can be sorted and injected per call.
enum class HostOperation {
  kOpenForRead,
  kOpenForWrite,
  kRead,
  kWrite,
  kTruncate,
  kClose,
  kIdentify,
  kListDirectory,
  kProbeForWrite
};

// A host file as the host knows it: equal for every name, link or hard link
// that reaches the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// One entry of a directory, by its host name.
struct DirectoryEntry {
  std::string name;
  bool directory = false;  // following links
  bool dangling = false;   // a link that reaches nothing
  bool link = false;       // a symbolic link, or an entry of a kind not told
};

class ReadableFile {
 public:
  virtual ~ReadableFile() = default;  // releases the file if still open

  // Reads the next bytes into `buffer`, at most `size`, and returns how many;
  // 0 at the end of the file. May wait for a pipe or device to deliver.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  virtual void close() = 0;
  // True for a pipe, a terminal or a device, whose reads wait for data to
  // arrive; false for a regular file.
  virtual bool may_wait() const = 0;
  // The host file as it was opened, whatever its name reaches since.
  virtual FileIdentity identity() const = 0;
  // Moves to `offset` from the start (kFromStart) or from the end (kFromEnd)
  // and returns the new position from the start; none for a file that
  // cannot move (a pipe, a device), or when the host refuses.
  enum class SeekFrom { kFromStart, kFromEnd };
  virtual std::optional<std::uint64_t> seek(std::int64_t, SeekFrom) { return std::nullopt; }
};

class WritableFile {
 public:
  virtual ~WritableFile() = default;  // releases the file if still open

  // Cuts the file to length zero (nothing happens for a device or a pipe).
  virtual void truncate() = 0;
  // Writes the bytes after those written before. Returns how many the host
  // accepted; fewer than `size` only when the disk is full.
  virtual std::size_t write(const char* data, std::size_t size) = 0;
  virtual void close() = 0;
  // The host file as it was opened, whatever its name reaches since.
  virtual FileIdentity identity() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading; never creates one.
  virtual std::unique_ptr<ReadableFile> open_for_read(const ResolvedName& name) = 0;
  // Opens a file for writing, creating it empty if it does not exist. Its
  // old content stays until it is truncated.
  virtual std::unique_ptr<WritableFile> open_for_write(const ResolvedName& name) = 0;

  // The host file `name` reaches, following links; none when nothing can be
  // found there. Never fails.
  virtual std::optional<FileIdentity> identify(const ResolvedName& name) = 0;
  // True when `name` reaches, following links, a pipe, a device or a socket:
  // a file whose opening or reading may wait for another process or take
  // its data. False for a regular file, a directory or nothing. Never fails.
  virtual bool is_pipe_or_device(const ResolvedName& name) = 0;
  // The entries of the directory `directory` reaches, following links, in
  // no particular order, without "." and "..". An entry that reaches nothing
  // (a dangling link) is marked. None when there is no such directory
  // (another drive among them); other refusals raise as opening for reading
  // does.
  virtual std::vector<DirectoryEntry> list_directory(const ResolvedName& directory) = 0;
  // Raises the failure open_for_write would meet for a missing directory, a
  // link or a directory on the way, a file or directory that may not be
  // written; creates, opens and changes nothing.
  virtual void probe_for_write(const ResolvedName& name) = 0;
};

}  // namespace novrak
