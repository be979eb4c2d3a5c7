// Reads a regular file ahead of its reader: a thread of its own reads the
// file's next blocks into a few large buffers while the reader works on the
// block before, so that copying the bytes from the host overlaps with the
// work on them. The reader gets the same bytes, and a failed read the same
// failure at the same place, as from reading the file itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>
#include <thread>

namespace novrak {

class ReadAhead {
 public:
  // Starts reading `fd`, an open regular file, from where it stands. Null
  // when no thread can be started. The descriptor stays the caller's and
  // must stay open while this object lives.
  static std::unique_ptr<ReadAhead> start(int fd);
  ~ReadAhead();  // stops the thread
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next bytes of the file, at most `size`; empty at the end. The view
  // stays valid until the next call. A failed read raises what a direct read
  // would (raise_host_error for HostOperation::kRead), and nothing more is
  // read after it or after the end.
  std::string_view read(std::size_t size);

  static constexpr std::size_t kBlockSize = 128 * 1024;
  static constexpr std::size_t kBlocks = 3;

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t count = 0;
    int error = 0;  // the errno of a failed read, 0 otherwise
  };

  explicit ReadAhead(int fd);
  void read_blocks();

  const int fd_;
  Block blocks_[kBlocks];
  // How many blocks the thread has filled and the reader has given back,
  // counted from the start; block n lies in blocks_[n % kBlocks].
  std::atomic<std::size_t> filled_{0};
  std::atomic<std::size_t> released_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;

  // The reader's side: blocks taken so far (the last one held, if holding_),
  // and how much of the held block has been delivered.
  std::size_t taken_ = 0;
  bool holding_ = false;
  std::size_t offset_ = 0;
  bool finished_ = false;  // the end or a failure has been delivered
};

}  // namespace novrak
