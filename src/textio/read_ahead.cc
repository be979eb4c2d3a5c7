#include "textio/read_ahead.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <system_error>

#include "textio/posix_file_system.h"

namespace novrak {

ReadAhead::Block::Block()
    : bytes(std::make_unique_for_overwrite<char[]>(kBlockSize)), notes(kBlockSize) {}

ReadAhead::ReadAhead(int fd, long start_offset) : fd_(fd), start_offset_(start_offset) {}

std::unique_ptr<ReadAhead> ReadAhead::start(int fd) {
  const off_t start_offset = ::lseek(fd, 0, SEEK_CUR);
  if (start_offset < 0) return nullptr;
  std::unique_ptr<ReadAhead> read_ahead(new ReadAhead(fd, static_cast<long>(start_offset)));
  // The threads take no signals: they stay with the thread that runs the
  // reading loops, which look at the interrupt flag.
  sigset_t all_signals;
  sigset_t previous;
  sigfillset(&all_signals);
  pthread_sigmask(SIG_SETMASK, &all_signals, &previous);
  try {
    for (Count first = 0; first < kThreads; ++first) {
      read_ahead->threads_[first] =
          std::thread([target = read_ahead.get(), first] { target->read_blocks(first); });
    }
  } catch (const std::system_error&) {
    read_ahead.reset();  // stops the threads already started
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return read_ahead;
}

ReadAhead::~ReadAhead() {
  stopping_.store(true);
  // Changes of the counts wake the threads wherever they wait.
  reading_.store(1);
  reading_.notify_all();
  released_.fetch_add(1);
  released_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void ReadAhead::note_lines_with(std::unique_ptr<const LineNoter> noter) {
  if (reading_.load(std::memory_order_relaxed)) return;
  noter_ = std::move(noter);
  start_reading();
}

void ReadAhead::start_reading() {
  if (reading_.load(std::memory_order_relaxed)) return;
  reading_.store(1, std::memory_order_release);
  reading_.notify_all();
}

void ReadAhead::read_blocks(Count first) {
  reading_.wait(0, std::memory_order_acquire);
  const LineNoter* noter = noter_.get();
  for (Count n = first;; n += kThreads) {
    // Block n's buffer is free once the reader has given back block n - kBlocks.
    for (Count released = released_.load(std::memory_order_acquire); n - released >= kBlocks;
         released = released_.load(std::memory_order_acquire)) {
      if (stopping_.load()) return;
      released_.wait(released, std::memory_order_acquire);
    }
    if (stopping_.load()) return;
    Block& block = blocks_[n % kBlocks];
    // A block is read whole unless the file ends or a read fails first.
    const long offset = start_offset_ + static_cast<long>(n) * static_cast<long>(kBlockSize);
    std::size_t count = 0;
    int error = 0;
    while (count < kBlockSize) {
      const ssize_t got = ::pread(fd_, block.bytes.get() + count, kBlockSize - count,
                                  static_cast<off_t>(offset + static_cast<long>(count)));
      if (got > 0) {
        count += static_cast<std::size_t>(got);
      } else if (got == 0) {
        break;
      } else if (errno != EINTR) {
        error = errno;
        break;
      }
    }
    block.error = error;
    block.count = count;
    if (count > 0) block.notes.take(block.bytes.get(), count, n == 0, noter);
    block.ready.store(n + 1, std::memory_order_release);
    block.ready.notify_all();
    // The end or a failure: this thread reads nothing more.
    if (count < kBlockSize) return;
  }
}

std::string_view ReadAhead::read(std::size_t size) {
  start_reading();
  notes_ = nullptr;
  if (holding_) {
    const Block& held = blocks_[(taken_ - 1) % kBlocks];
    if (offset_ < held.count) {
      const std::size_t count = std::min(size, held.count - offset_);
      offset_ += count;
      return std::string_view(held.bytes.get() + offset_ - count, count);
    }
    // Once given back the block may be read over at once.
    const int error = held.error;
    finished_ = error != 0 || held.count < kBlockSize;
    holding_ = false;
    released_.store(taken_, std::memory_order_release);
    released_.notify_all();
    // What a failed read brought comes first, then its failure.
    if (error != 0) raise_host_error(error, HostOperation::kRead);
  }
  if (finished_) return {};
  Block& block = blocks_[taken_ % kBlocks];
  for (Count ready = block.ready.load(std::memory_order_acquire); ready != taken_ + 1;
       ready = block.ready.load(std::memory_order_acquire)) {
    block.ready.wait(ready, std::memory_order_acquire);
  }
  ++taken_;
  if (block.count == 0) {
    finished_ = true;
    if (block.error != 0) raise_host_error(block.error, HostOperation::kRead);
    return {};
  }
  holding_ = true;
  offset_ = std::min(size, block.count);
  if (offset_ == block.count) notes_ = &block.notes;
  return std::string_view(block.bytes.get(), offset_);
}

}  // namespace novrak
