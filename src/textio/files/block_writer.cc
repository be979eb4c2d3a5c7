/*
 * Bytes pass through one fixed buffer; write and close both empty it through write_block, which
 * raises when the file takes less than it was handed.
 */
#include "textio/files/block_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "failure/failure.h"

namespace novrak {

BlockWriter::BlockWriter(std::unique_ptr<WritableFile> file) : file_(std::move(file)) {}

void BlockWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // Checked before copying, so an exactly full buffer waits and n is at least 1.
    if (waiting_ == kBlockSize) write_block();
    const std::size_t n = std::min(bytes.size(), kBlockSize - waiting_);
    std::memcpy(buffer_ + waiting_, bytes.data(), n);
    waiting_ += n;
    bytes.remove_prefix(n);
  }
}

void BlockWriter::close() {
  try {
    if (waiting_ > 0) {
      write_block();
    } else if (emptying_pending_) {
      file_->truncate();
    }
  } catch (const Failure&) {
    file_.reset();
    throw;
  }
  std::exchange(file_, nullptr)->close();
}

void BlockWriter::write_block() {
  if (emptying_pending_) {
    file_->truncate();
    emptying_pending_ = false;
  }
  // Zeroed before the write, so a throw drops the block.
  const std::size_t size = std::exchange(waiting_, 0);
  if (file_->write(buffer_, size) < size) {
    file_.reset();
    raise_failure(FailureCode::kDiskFull);
  }
}

}  // namespace novrak
