#include "textio/read_ahead.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <system_error>

#include "textio/posix_file_system.h"

namespace novrak {

ReadAhead::ReadAhead(int fd) : fd_(fd) {
  for (Block& block : blocks_) block.bytes = std::make_unique_for_overwrite<char[]>(kBlockSize);
}

std::unique_ptr<ReadAhead> ReadAhead::start(int fd) {
  std::unique_ptr<ReadAhead> read_ahead(new ReadAhead(fd));
  // The thread takes no signals: they stay with the thread that runs the
  // reading loops, which look at the interrupt flag.
  sigset_t all_signals;
  sigset_t previous;
  sigfillset(&all_signals);
  pthread_sigmask(SIG_SETMASK, &all_signals, &previous);
  try {
    read_ahead->thread_ = std::thread([target = read_ahead.get()] { target->read_blocks(); });
  } catch (const std::system_error&) {
    read_ahead.reset();
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return read_ahead;
}

ReadAhead::~ReadAhead() {
  if (!thread_.joinable()) return;
  stopping_.store(true);
  // A change of the count wakes the thread if it waits for a free block.
  released_.fetch_add(1);
  released_.notify_all();
  thread_.join();
}

void ReadAhead::read_blocks() {
  for (std::size_t n = 0;; ++n) {
    // Block n's buffer is free once the reader has given back block n - kBlocks.
    for (std::size_t released = released_.load(std::memory_order_acquire); n - released >= kBlocks;
         released = released_.load(std::memory_order_acquire)) {
      if (stopping_.load()) return;
      released_.wait(released, std::memory_order_acquire);
    }
    if (stopping_.load()) return;
    Block& block = blocks_[n % kBlocks];
    ssize_t count;
    do {
      count = ::read(fd_, block.bytes.get(), kBlockSize);
    } while (count < 0 && errno == EINTR);
    block.error = count < 0 ? errno : 0;
    block.count = count < 0 ? 0 : static_cast<std::size_t>(count);
    filled_.store(n + 1, std::memory_order_release);
    filled_.notify_one();
    if (count <= 0) return;  // the end or a failure: nothing more is read
  }
}

std::string_view ReadAhead::read(std::size_t size) {
  if (holding_) {
    const Block& held = blocks_[(taken_ - 1) % kBlocks];
    if (offset_ < held.count) {
      const std::size_t count = std::min(size, held.count - offset_);
      offset_ += count;
      return std::string_view(held.bytes.get() + offset_ - count, count);
    }
    holding_ = false;
    released_.store(taken_, std::memory_order_release);
    released_.notify_one();
  }
  if (finished_) return {};
  for (std::size_t filled = filled_.load(std::memory_order_acquire); filled <= taken_;
       filled = filled_.load(std::memory_order_acquire)) {
    filled_.wait(filled, std::memory_order_acquire);
  }
  const Block& block = blocks_[taken_ % kBlocks];
  ++taken_;
  holding_ = true;
  offset_ = 0;
  if (block.error != 0) {
    finished_ = true;
    raise_host_error(block.error, HostOperation::kRead);
  }
  if (block.count == 0) {
    finished_ = true;
    return {};
  }
  offset_ = std::min(size, block.count);
  return std::string_view(block.bytes.get(), offset_);
}

}  // namespace novrak
