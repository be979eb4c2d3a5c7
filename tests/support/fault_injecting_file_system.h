// A FileSystem for tests that passes every call on to another FileSystem and
// injects the faults a real disk rarely shows: a chosen call that fails with
// a host error (sorted into a failure number as the POSIX code sorts it),
// another process changing the disk just before a chosen call, reads that
// deliver only a few bytes each, and a disk that fills up.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "textio/files/file_system.h"
#include "textio/files/posix_file_system.h"

namespace novrak {

class FaultInjectingFileSystem : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& target) : target_(target) {}

  // The `nth` call of `operation` (counted from 1 over every file opened
  // through this object) fails with host error `error`, an errno value.
  void fail_call(HostOperation operation, int nth, int error) {
    faults_.push_back({operation, nth, error, nullptr});
  }
  // Just before the `nth` call of `operation` is passed on, `change` runs, as
  // another process would change the disk between two calls.
  void before_call(HostOperation operation, int nth, std::function<void()> change) {
    faults_.push_back({operation, nth, 0, std::move(change)});
  }
  // Every read delivers at most `size` bytes (at least 1).
  void limit_reads(std::size_t size) { read_limit_ = std::max<std::size_t>(size, 1); }
  // Writes accept `bytes` more bytes in total; then the disk is full and a
  // write accepts only what still fits.
  void limit_disk_space(std::size_t bytes) { space_left_ = bytes; }
  // How many calls of `operation` have been made.
  int calls(HostOperation operation) const { return calls_[index(operation)]; }

  std::unique_ptr<ReadableFile> open_for_read(const ResolvedName& name) override {
    enter(HostOperation::kOpenForRead);
    return std::make_unique<Readable>(*this, target_.open_for_read(name));
  }
  std::unique_ptr<WritableFile> open_for_write(const ResolvedName& name) override {
    enter(HostOperation::kOpenForWrite);
    return std::make_unique<Writable>(*this, target_.open_for_write(name));
  }
  std::optional<FileIdentity> identify(const ResolvedName& name) override {
    enter(HostOperation::kIdentify);
    return target_.identify(name);
  }
  bool is_pipe_or_device(const ResolvedName& name) override {
    return target_.is_pipe_or_device(name);
  }
  std::vector<DirectoryEntry> list_directory(const ResolvedName& directory) override {
    enter(HostOperation::kListDirectory);
    return target_.list_directory(directory);
  }
  void probe_for_write(const ResolvedName& name) override {
    enter(HostOperation::kProbeForWrite);
    target_.probe_for_write(name);
  }

 private:
  struct Fault {
    HostOperation operation;
    int nth;
    int error;                     // 0: none
    std::function<void()> change;  // none: the call fails with `error`
  };

  class Readable : public ReadableFile {
   public:
    Readable(FaultInjectingFileSystem& owner, std::unique_ptr<ReadableFile> file)
        : owner_(owner), file_(std::move(file)) {}
    std::size_t read(char* buffer, std::size_t size) override {
      owner_.enter(HostOperation::kRead);
      return file_->read(buffer, std::min(size, owner_.read_limit_));
    }
    void close() override {
      owner_.enter(HostOperation::kClose);
      file_->close();
    }
    bool may_wait() const override { return file_->may_wait(); }
    FileIdentity identity() const override { return file_->identity(); }

   private:
    FaultInjectingFileSystem& owner_;
    std::unique_ptr<ReadableFile> file_;
  };

  class Writable : public WritableFile {
   public:
    Writable(FaultInjectingFileSystem& owner, std::unique_ptr<WritableFile> file)
        : owner_(owner), file_(std::move(file)) {}
    void truncate() override {
      owner_.enter(HostOperation::kTruncate);
      file_->truncate();
    }
    std::size_t write(const char* data, std::size_t size) override {
      owner_.enter(HostOperation::kWrite);
      std::optional<std::size_t>& space = owner_.space_left_;
      const std::size_t fits = space ? std::min(size, *space) : size;
      const std::size_t written = fits > 0 ? file_->write(data, fits) : 0;
      if (space) *space -= written;
      return written;
    }
    void close() override {
      owner_.enter(HostOperation::kClose);
      file_->close();
    }
    FileIdentity identity() const override { return file_->identity(); }

   private:
    FaultInjectingFileSystem& owner_;
    std::unique_ptr<WritableFile> file_;
  };

  static std::size_t index(HostOperation operation) { return static_cast<std::size_t>(operation); }

  // Counts the call, makes the changes due before it and raises the failure
  // injected for it, if any.
  void enter(HostOperation operation) {
    const int call = ++calls_[index(operation)];
    for (const Fault& fault : faults_) {
      if (fault.operation != operation || fault.nth != call) continue;
      if (fault.change) {
        fault.change();
      } else {
        raise_host_error(fault.error, operation);
      }
    }
  }

  FileSystem& target_;
  std::array<int, static_cast<std::size_t>(HostOperation::kProbeForWrite) + 1> calls_{};
  std::vector<Fault> faults_;
  std::size_t read_limit_ = std::numeric_limits<std::size_t>::max();
  std::optional<std::size_t> space_left_;
};

}  // namespace novrak
