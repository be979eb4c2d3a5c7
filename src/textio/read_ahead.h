// Reads regular files ahead of their reader, one file at a time: threads of
// their own read the file's next blocks into a few large buffers, and take
// notes on each block's lines (see line_notes.h), while the reader works on
// the block before. Copying the bytes from the host and the first look at
// them thus overlap with the work on them. The threads and the buffers serve
// one file after another, so a run over many lists starts them once. The
// reader gets the same bytes, and a failed read the same failure at the same
// place, as from reading the file itself.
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
  // Null when the threads cannot be started.
  static std::shared_ptr<ReadAhead> start();
  ~ReadAhead();  // closes the file, if one is open, and stops the threads
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Takes `fd`, an open regular file, to be read from where it stands; the
  // reading starts with the first read or note_lines_with. False, and no
  // file taken, when another file is open here or the position of `fd`
  // cannot be found. The descriptor stays the caller's and must stay open
  // until close().
  bool open(int fd);
  // Ends the reading of the file: afterwards no thread touches it.
  void close();

  // Has the lines of every block noted with `noter`; only before the first
  // read, ignored after it.
  void note_lines_with(std::unique_ptr<const LineNoter> noter);

  // The next bytes of the file, at most `size`; empty at the end. The view
  // stays valid until the next call. A failed read raises what a direct read
  // would (raise_host_error for HostOperation::kRead), after the bytes read
  // before it, and nothing more is read after it or after the end. A file
  // shorter than its blocks ends with its first short block.
  std::string_view read(std::size_t size);
  // The notes on what the last read returned when it was a whole block, and
  // null otherwise.
  const BlockNotes* notes() const { return notes_; }

  // A whole block is what a LineReader asks for at a time.
  static constexpr std::size_t kBlockSize = 128 * 1024;
  static constexpr std::size_t kBlocks = 4;
  // One thread per processor, at most this many; block n is read by thread
  // n % the number of threads.
  static constexpr std::size_t kMaxThreads = kBlocks - 1;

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
    // n + 1 once the file's block n lies here.
    std::atomic<Count> ready{0};
  };

  explicit ReadAhead(Count thread_count) : thread_count_(thread_count) {}
  void start_reading();
  void serve(Count first);
  void read_blocks(Count first);

  // What the threads read, set before each file's reading starts.
  int fd_ = -1;
  long start_offset_ = 0;
  std::unique_ptr<const LineNoter> noter_;

  Block blocks_[kBlocks];
  // How many files' readings have started; the threads wait for the next.
  std::atomic<Count> readings_{0};
  // How many threads are done with the file being read.
  std::atomic<Count> threads_done_{0};
  // How many blocks of the file the reader has given back; block n lies in
  // blocks_[n % kBlocks].
  std::atomic<Count> released_{0};
  std::atomic<bool> closing_{false};
  std::atomic<bool> stopping_{false};
  const Count thread_count_;
  std::thread threads_[kMaxThreads];

  // The reader's side.
  bool open_ = false;
  bool reading_ = false;
  Count taken_ = 0;  // blocks taken so far, the last one held if holding_
  bool holding_ = false;
  std::size_t offset_ = 0;  // how much of the held block has been delivered
  const BlockNotes* notes_ = nullptr;
  bool finished_ = false;  // the end or a failure has been delivered
};

}  // namespace novrak
