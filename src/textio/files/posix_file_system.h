// The FileSystem of a POSIX host. Drive C: is one host directory (by default
// the current directory): its root is that directory, and the components of
// a resolved name are taken as host names exactly as they stand (a
// DirectoryCache in front matches DOS names to host names without regard to
// case). Reading follows symbolic links; writing never goes through one.
// Other drives do not exist (68).
#pragma once

#include <memory>
#include <string>

#include "failure/failure.h"
#include "textio/files/file_system.h"

namespace novrak {

class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(std::string root = ".");

  // Missing file 53, missing directory or a path through a file 76, access
  // refused or a directory 75, read-only file system 70.
  std::unique_ptr<ReadableFile> open_for_read(const ResolvedName& name) override;
  // A file that does not exist is created under the resolved (upper-case)
  // name. Missing directory 76, access refused, a directory or a symbolic
  // link as the file or as a directory on its path 75, read-only file system
  // 70, no room or no handle 67.
  std::unique_ptr<WritableFile> open_for_write(const ResolvedName& name) override;
  std::optional<FileIdentity> identify(const ResolvedName& name) override;
  bool is_pipe_or_device(const ResolvedName& name) override;
  // A directory that cannot be read or searched 75; no memory for the
  // listing 7.
  std::vector<DirectoryEntry> list_directory(const ResolvedName& directory) override;
  void probe_for_write(const ResolvedName& name) override;

  // The host path that `name` stands for.
  std::string host_path(const ResolvedName& name) const;

 private:
  std::string root_;
};

// The file failure number of host error `error` (an errno value) met in
// `operation`. All host errors are sorted here.
FailureCode failure_for_host_error(int error, HostOperation operation);

[[noreturn]] void raise_host_error(int error, HostOperation operation,
                                   const char* file = __builtin_FILE(),
                                   unsigned line = __builtin_LINE());

}  // namespace novrak
