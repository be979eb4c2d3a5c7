// Reads a regular file ahead of its reader: threads of their own read the
// file's next blocks into a few large buffers, and take notes on each
// block's lines (see line_notes.h), while the reader works on the block
// before. Copying the bytes from the host and the first look at them thus
// overlap with the work on them. The reader gets the same bytes, and a failed
// read the same failure at the same place, as from reading the file itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>

#include "textio/line_notes.h"

namespace novrak {

class ReadAhead {
 public:
  // Prepares to read `fd`, an open regular file, from where it stands; the
  // reading starts with the first read or note_lines_with. Null when no
  // thread can be started. The descriptor stays the caller's and must stay
  // open while this object lives.
  static std::unique_ptr<ReadAhead> start(int fd);
  ~ReadAhead();  // stops the threads
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Has the lines of every block noted with `noter`; only before the first
  // read, ignored after it.
  void note_lines_with(std::unique_ptr<const LineNoter> noter);

  // The next bytes of the file, at most `size`; empty at the end. The view
  // stays valid until the next call. A failed read raises what a direct read
  // would (raise_host_error for HostOperation::kRead), and nothing more is
  // read after it or after the end. A file shorter than its blocks ends with
  // its first short block.
  std::string_view read(std::size_t size);
  // The notes on what the last read returned when it was a whole block, and
  // null otherwise.
  const BlockNotes* notes() const { return notes_; }

  // A whole block is what a LineReader asks for at a time.
  static constexpr std::size_t kBlockSize = 128 * 1024;
  static constexpr std::size_t kBlocks = 4;
  // Block n is read by thread n % kThreads.
  static constexpr std::size_t kThreads = 3;

 private:
  // The waits are on 32-bit counts, which the host waits on directly; a
  // wider one is waited on through a shared table of the library's.
  using Count = std::uint32_t;

  struct Block {
    Block();
    std::unique_ptr<char[]> bytes;
    std::size_t count = 0;
    int error = 0;  // the errno of a failed read, 0 otherwise
    BlockNotes notes;
    // n + 1 once the block read n-th from the start lies here.
    std::atomic<Count> ready{0};
  };

  ReadAhead(int fd, long start_offset);
  void start_reading();
  void read_blocks(Count first);

  const int fd_;
  const long start_offset_;
  Block blocks_[kBlocks];
  std::unique_ptr<const LineNoter> noter_;  // set before the reading starts
  // How many blocks the reader has given back, counted from the start; block
  // n lies in blocks_[n % kBlocks].
  std::atomic<Count> released_{0};
  std::atomic<Count> reading_{0};  // 1 once the reading starts
  std::atomic<bool> stopping_{false};
  std::thread threads_[kThreads];

  // The reader's side: blocks taken so far (the last one held, if holding_),
  // and how much of the held block has been delivered.
  Count taken_ = 0;
  bool holding_ = false;
  std::size_t offset_ = 0;
  const BlockNotes* notes_ = nullptr;
  bool finished_ = false;  // the end or a failure has been delivered
};

}  // namespace novrak
