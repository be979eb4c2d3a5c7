#include "textio/files/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "textio/interrupt.h"
#include "textio/text.h"

namespace novrak {
namespace {

// The handlers of the termination signals do not restart calls: an
// interrupted call is repeated unless the run is to stop, when it takes the
// break path, so that a read from a pipe cannot hold the program forever.
bool repeat_after(int error) {
  if (error != EINTR) return false;
  stop_if_interrupted();
  return true;
}

// A descriptor that is closed when it goes out of scope.
class OpenDirectory {
 public:
  explicit OpenDirectory(int fd) : fd_(fd) {}
  ~OpenDirectory() {
    if (fd_ >= 0) close(fd_);
  }
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  int fd() const { return fd_; }
  void replace(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

bool is_directory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Opens `path` for reading, raising the sorted failure of a refusal. It
// waits for a pipe's writer, as reading it waits for its data (Ctrl+C ends
// the wait).
int open_for_reading(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && repeat_after(errno));
  if (fd < 0) {
    int error = errno;
    // open() gives ENOENT for a missing directory as for a missing file.
    if (error == ENOENT && !is_directory(parent_of(path))) error = ENOTDIR;
    raise_host_error(error, HostOperation::kOpenForRead);
  }
  return fd;
}

// openat() retried after a signal that does not end the run; -1 with errno
// set on a refusal. A symbolic link as the last component is refused as
// ELOOP, also where the host says ENOTDIR for a link opened as a directory.
int open_beneath(int directory_fd, const std::string& name, int flags) {
  int fd;
  do {
    fd = openat(directory_fd, name.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && repeat_after(errno));
  if (fd < 0 && errno == ENOTDIR) {
    struct stat status {};
    if (fstatat(directory_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(status.st_mode)) {
      errno = ELOOP;
    } else {
      errno = ENOTDIR;
    }
  }
  return fd;
}

// Returns the status of the open file; a directory is refused as a file.
struct stat file_status(int fd, HostOperation operation) {
  struct stat status {};
  int error = 0;
  if (fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  }
  if (error != 0) {
    close(fd);
    raise_host_error(error, operation);
  }
  return status;
}

FileIdentity identity_of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Closes `fd`; after EINTR the descriptor is gone all the same.
void close_file(int fd) {
  if (close(fd) != 0 && errno != EINTR) raise_host_error(errno, HostOperation::kClose);
}

class PosixReadableFile : public ReadableFile {
 public:
  PosixReadableFile(int fd, const struct stat& status)
      : fd_(fd), may_wait_(!S_ISREG(status.st_mode)), identity_(identity_of(status)) {}
  ~PosixReadableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (!repeat_after(errno)) raise_host_error(errno, HostOperation::kRead);
    }
  }

  void close() override { close_file(std::exchange(fd_, -1)); }
  bool may_wait() const override { return may_wait_; }
  FileIdentity identity() const override { return identity_; }
  std::optional<std::uint64_t> seek(std::int64_t offset, SeekFrom from) override {
    if (may_wait_) return std::nullopt;
    const off_t position = lseek(fd_, offset, from == SeekFrom::kFromStart ? SEEK_SET : SEEK_END);
    if (position < 0) return std::nullopt;
    return static_cast<std::uint64_t>(position);
  }

 private:
  int fd_;
  bool may_wait_;
  FileIdentity identity_;
};

class PosixWritableFile : public WritableFile {
 public:
  PosixWritableFile(int fd, const struct stat& status)
      : fd_(fd), regular_(S_ISREG(status.st_mode)), identity_(identity_of(status)) {}
  ~PosixWritableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void truncate() override {
    if (!regular_) return;
    while (ftruncate(fd_, 0) != 0) {
      if (!repeat_after(errno)) raise_host_error(errno, HostOperation::kTruncate);
    }
  }

  // A signal that ends the run does not stop a block half way: the break
  // path is taken after it, so the file (a pipe's reader included) ends on
  // whole lines.
  std::size_t write(const char* data, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd_, data + done, size - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n == 0) {
        break;
      } else if (const int error = errno; error != EINTR) {
        if (failure_for_host_error(error, HostOperation::kWrite) == FailureCode::kDiskFull) break;
        raise_host_error(error, HostOperation::kWrite);
      }
    }
    return done;
  }

  void close() override { close_file(std::exchange(fd_, -1)); }
  FileIdentity identity() const override { return identity_; }

 private:
  int fd_;
  bool regular_;
  FileIdentity identity_;
};

void require_current_drive(const ResolvedName& name) {
  if (name.drive != kCurrentDrive) raise_failure(FailureCode::kDeviceUnavailable);
}

// Walks from the root one directory at a time, each opened without following
// a link, up to the directory that holds the last component of `name`; the
// file is then opened in it the same way: no link on the path is followed,
// and none can be swapped in between a check and the open. Returns the last
// component.
std::string walk_to_parent(const std::string& root, const ResolvedName& name,
                           OpenDirectory& directory, HostOperation operation) {
  require_current_drive(name);
  // The current directory as a root takes no descriptor of its own, so that
  // the new-files list needs no more descriptors than any other file.
  directory.replace(root == "." ? AT_FDCWD
                                : open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd() < 0 && directory.fd() != AT_FDCWD) raise_host_error(errno, operation);
  const std::size_t count = name.components.size();
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const std::string& component = name.components[i];
    if (component.empty()) continue;
    const int next = open_beneath(directory.fd(), component, O_RDONLY | O_DIRECTORY);
    if (next < 0) raise_host_error(errno, operation);
    directory.replace(next);
  }
  // A name ending in a separator names a directory.
  if (count == 0 || name.components.back().empty()) raise_host_error(EISDIR, operation);
  return name.components.back();
}

}  // namespace

PosixFileSystem::PosixFileSystem(std::string root) : root_(std::move(root)) {}

std::string PosixFileSystem::host_path(const ResolvedName& name) const {
  std::string path = root_;
  for (const std::string& component : name.components) {
    path += '/';
    path += component;
  }
  return path;
}

std::unique_ptr<ReadableFile> PosixFileSystem::open_for_read(const ResolvedName& name) {
  require_current_drive(name);
  const int fd = open_for_reading(host_path(name));
  return std::make_unique<PosixReadableFile>(fd, file_status(fd, HostOperation::kOpenForRead));
}

// A new file is never waited for by a pipe's reader; the descriptor is made
// blocking once it is open.
std::unique_ptr<WritableFile> PosixFileSystem::open_for_write(const ResolvedName& name) {
  constexpr HostOperation kOperation = HostOperation::kOpenForWrite;
  OpenDirectory directory(AT_FDCWD);
  const std::string file_name = walk_to_parent(root_, name, directory, kOperation);
  const int fd = open_beneath(directory.fd(), file_name, O_WRONLY | O_CREAT | O_NONBLOCK);
  if (fd < 0) raise_host_error(errno, kOperation);
  const int status_flags = fcntl(fd, F_GETFL);
  if (status_flags < 0 || fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) < 0) {
    const int error = errno;
    close(fd);
    raise_host_error(error, kOperation);
  }
  return std::make_unique<PosixWritableFile>(fd, file_status(fd, kOperation));
}

// Failures are sorted as those of opening for writing.
void PosixFileSystem::probe_for_write(const ResolvedName& name) {
  constexpr HostOperation kOperation = HostOperation::kOpenForWrite;
  OpenDirectory directory(AT_FDCWD);
  const std::string file_name = walk_to_parent(root_, name, directory, kOperation);
  struct stat status {};
  if (fstatat(directory.fd(), file_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) raise_host_error(errno, kOperation);
    // A new file needs a directory that may be written.
    if (faccessat(directory.fd(), ".", W_OK, AT_EACCESS) != 0) raise_host_error(errno, kOperation);
    return;
  }
  if (S_ISLNK(status.st_mode)) raise_host_error(ELOOP, kOperation);
  if (S_ISDIR(status.st_mode)) raise_host_error(EISDIR, kOperation);
  if (faccessat(directory.fd(), file_name.c_str(), W_OK, AT_EACCESS) != 0) {
    raise_host_error(errno, kOperation);
  }
}

std::optional<FileIdentity> PosixFileSystem::identify(const ResolvedName& name) {
  if (name.drive != kCurrentDrive) return std::nullopt;
  struct stat status {};
  if (stat(host_path(name).c_str(), &status) != 0) return std::nullopt;
  return identity_of(status);
}

bool PosixFileSystem::is_pipe_or_device(const ResolvedName& name) {
  if (name.drive != kCurrentDrive) return false;
  struct stat status {};
  if (stat(host_path(name).c_str(), &status) != 0) return false;
  return S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ||
         S_ISSOCK(status.st_mode);
}

// The kind of most entries comes with the listing itself; only links and
// entries of an unknown kind are looked up. A directory that may be read but
// not searched would hide its entries' kinds and refuse every name in it, so
// it is refused as a whole. The entries are read into a buffer sized from the
// directory's own size, so that even a directory of tens of thousands of
// lists is read in one call and one more that finds the end. A pending
// interrupt ends the listing at once, between two lookups too.
std::vector<DirectoryEntry> PosixFileSystem::list_directory(const ResolvedName& directory) {
  constexpr std::size_t kSmallest = 32 * 1024;
  constexpr std::size_t kLargest = 16 * 1024 * 1024;
  if (directory.drive != kCurrentDrive) return {};
  const OpenDirectory listed(
      open(host_path(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listed.fd() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    raise_host_error(errno, HostOperation::kOpenForRead);
  }
  const int fd = listed.fd();
  struct stat status {};
  if (faccessat(fd, ".", X_OK, AT_EACCESS) != 0 || fstat(fd, &status) != 0) {
    raise_host_error(errno, HostOperation::kOpenForRead);
  }
  // A host's entry records are at most about twice the size it gives.
  const std::size_t buffer_size =
      std::clamp(2 * static_cast<std::size_t>(status.st_size) + kSmallest, kSmallest, kLargest);
  const auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
  std::vector<DirectoryEntry> entries;
  for (;;) {
    stop_if_interrupted();
    const ssize_t size = getdents64(fd, buffer.get(), buffer_size);
    if (size < 0) {
      if (repeat_after(errno)) continue;
      raise_host_error(errno, HostOperation::kRead);
    }
    if (size == 0) break;
    for (ssize_t at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
      at += entry->d_reclen;
      const std::string_view entry_name = entry->d_name;
      if (entry_name == "." || entry_name == "..") continue;
      DirectoryEntry& listed_entry = entries.emplace_back();
      listed_entry.name = entry_name;
      listed_entry.directory = entry->d_type == DT_DIR;
      if (entry->d_type == DT_DIR || entry->d_type == DT_REG) continue;
      listed_entry.link = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
      // One call takes the whole of a large directory: its lookups are
      // where a pending interrupt must be seen.
      stop_if_interrupted();
      if (fstatat(fd, entry->d_name, &status, 0) == 0) {
        listed_entry.directory = S_ISDIR(status.st_mode);
      } else if (errno == EACCES) {
        raise_host_error(errno, HostOperation::kOpenForRead);
      } else {
        listed_entry.dangling = true;
      }
    }
  }
  return entries;
}

FailureCode failure_for_host_error(int error, HostOperation operation) {
  const bool reading_open = operation == HostOperation::kOpenForRead;
  const bool writing_open = operation == HostOperation::kOpenForWrite;
  switch (error) {
    case ENOENT:
      if (reading_open) return FailureCode::kFileNotFound;
      if (writing_open) return FailureCode::kPathNotFound;
      break;
    case ENOTDIR:
      if (reading_open || writing_open) return FailureCode::kPathNotFound;
      break;
    case EACCES:
    case EPERM:
    case EISDIR:
      return FailureCode::kPathFileAccessError;
    case ELOOP:
      if (writing_open) return FailureCode::kPathFileAccessError;
      break;
    case EROFS:
    case ETXTBSY:
    case EAGAIN:
      return FailureCode::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      if (!reading_open && !writing_open) return FailureCode::kDiskFull;
      break;
    case ENXIO:
    case ENODEV:
      return FailureCode::kDeviceUnavailable;
    case EIO:
      return FailureCode::kDeviceIoError;
    case EMFILE:
    case ENFILE:
      return FailureCode::kTooManyFiles;
    case ENOMEM:
      return FailureCode::kOutOfMemory;
  }
  if (reading_open) return FailureCode::kFileNotFound;
  if (writing_open) return FailureCode::kTooManyFiles;
  return FailureCode::kDeviceIoError;
}

void raise_host_error(int error, HostOperation operation, const char* file, unsigned line) {
  raise_failure(failure_for_host_error(error, operation), file, line);
}

}  // namespace novrak
