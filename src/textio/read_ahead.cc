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

std::shared_ptr<ReadAhead> ReadAhead::start() {
  const Count processors = std::max(1u, std::thread::hardware_concurrency());
  std::shared_ptr<ReadAhead> read_ahead(
      new ReadAhead(std::min(processors, static_cast<Count>(kMaxThreads))));
  // The threads take no signals: they stay with the thread that runs the
  // reading loops, which look at the interrupt flag.
  sigset_t all_signals;
  sigset_t previous;
  sigfillset(&all_signals);
  pthread_sigmask(SIG_SETMASK, &all_signals, &previous);
  try {
    for (Count first = 0; first < read_ahead->thread_count_; ++first) {
      read_ahead->threads_[first] =
          std::thread([target = read_ahead.get(), first] { target->serve(first); });
    }
  } catch (const std::system_error&) {
    read_ahead.reset();  // stops the threads already started
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return read_ahead;
}

ReadAhead::~ReadAhead() {
  close();
  stopping_.store(true);
  readings_.fetch_add(1, std::memory_order_release);
  readings_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

bool ReadAhead::open(int fd) {
  if (open_) return false;
  const off_t start_offset = ::lseek(fd, 0, SEEK_CUR);
  if (start_offset < 0) return false;
  fd_ = fd;
  start_offset_ = static_cast<long>(start_offset);
  open_ = true;
  return true;
}

void ReadAhead::close() {
  if (!open_) return;
  if (reading_) {
    closing_.store(true);
    // A change of the count wakes the threads that wait for a free block.
    released_.fetch_add(1);
    released_.notify_all();
    for (Count done = threads_done_.load(std::memory_order_acquire); done != thread_count_;
         done = threads_done_.load(std::memory_order_acquire)) {
      threads_done_.wait(done, std::memory_order_acquire);
    }
  }
  // Every thread waits for the next reading: the state is the reader's.
  threads_done_.store(0, std::memory_order_relaxed);
  released_.store(0, std::memory_order_relaxed);
  closing_.store(false, std::memory_order_relaxed);
  for (Block& block : blocks_) block.ready.store(0, std::memory_order_relaxed);
  noter_.reset();
  fd_ = -1;
  open_ = false;
  reading_ = false;
  taken_ = 0;
  holding_ = false;
  offset_ = 0;
  notes_ = nullptr;
  finished_ = false;
}

void ReadAhead::note_lines_with(std::unique_ptr<const LineNoter> noter) {
  if (!open_ || reading_) return;
  noter_ = std::move(noter);
  start_reading();
}

void ReadAhead::start_reading() {
  if (reading_) return;
  reading_ = true;
  readings_.fetch_add(1, std::memory_order_release);
  readings_.notify_all();
}

void ReadAhead::serve(Count first) {
  for (Count served = 0;;) {
    readings_.wait(served, std::memory_order_acquire);
    served = readings_.load(std::memory_order_acquire);
    if (stopping_.load()) return;
    read_blocks(first);
    threads_done_.fetch_add(1, std::memory_order_release);
    threads_done_.notify_all();
  }
}

void ReadAhead::read_blocks(Count first) {
  const LineNoter* noter = noter_.get();
  for (Count n = first;; n += thread_count_) {
    // Block n's buffer is free once the reader has given back block n - kBlocks.
    for (Count released = released_.load(std::memory_order_acquire); n - released >= kBlocks;
         released = released_.load(std::memory_order_acquire)) {
      if (closing_.load()) return;
      released_.wait(released, std::memory_order_acquire);
    }
    if (closing_.load()) return;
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
    // The end or a failure: this thread reads nothing more of the file.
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
