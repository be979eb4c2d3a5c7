#include "textio/files/line_reader.h"

#include <cstring>

#include "failure/failure.h"
#include "textio/interrupt.h"

namespace novrak {
namespace {

using line_rules::kByteOrderMark;
using line_rules::kCr;
using line_rules::kCtrlZ;
using line_rules::kLf;
using line_rules::kMaxLine;
using line_rules::kNul;

}  // namespace

LineReader::LineReader(std::unique_ptr<ReadableFile> file, BlockPass pass)
    : file_(std::move(file)),
      pass_(pass),
      bytes_(std::make_unique_for_overwrite<char[]>(kReadSize + kPassSlack)),
      starts_(std::make_unique_for_overwrite<std::uint32_t[]>(kCandidateRoom)),
      line_starts_(std::make_unique_for_overwrite<LineStarts[]>(line_start_records(kReadSize))) {}

bool LineReader::has_byte() {
  if (position_ < count_) return true;
  if (!at_end_ && !refill()) at_end_ = true;
  return !at_end_;
}

std::size_t LineReader::read_first_block() {
  started_ = true;
  std::size_t read = 0;
  do {
    stop_if_interrupted();
    const std::size_t more = file_->read(bytes_.get() + read, kReadSize - read);
    if (more == 0) {
      file_done_ = true;
      break;
    }
    read += more;
  } while (read < kByteOrderMark.size() &&
           kByteOrderMark.starts_with(std::string_view(bytes_.get(), read)));
  return read;
}

bool LineReader::refill() {
  lines_end_ = 0;
  position_ = 0;
  count_ = 0;
  if (file_done_) return false;
  std::size_t read;
  if (started_) {
    stop_if_interrupted();
    read = file_->read(bytes_.get(), kReadSize);
    if (read == 0) file_done_ = true;
  } else {
    read = read_first_block();
    if (std::string_view(bytes_.get(), read).starts_with(kByteOrderMark)) {
      position_ = kByteOrderMark.size();
    }
  }
  if (read == 0) return false;
  // The block pass may look at the bytes after the block, never use them:
  // they are set, so that nothing it does depends on memory never written.
  std::memset(bytes_.get() + read, 0, kPassSlack);
  // The file ends at its first Ctrl-Z: the bytes from there on are never
  // delivered and nothing more is read.
  const void* ctrl_z = std::memchr(bytes_.get(), kCtrlZ, read);
  count_ = ctrl_z != nullptr
               ? static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - bytes_.get())
               : read;
  if (count_ < read) file_done_ = true;
  for (std::size_t i = count_ - (count_ > 0); i-- > 0;) {
    if (line_rules::ends_line(bytes_[i])) {
      lines_end_ = i + 1 + (bytes_[i] == kCr && bytes_[i + 1] == kLf);
      break;
    }
  }
  // A block of the byte-order mark alone has nothing to deliver yet.
  if (position_ == count_ && !file_done_) return refill();
  return position_ < count_;
}

std::size_t LineReader::next_stop(std::size_t from) const {
  while (from < count_ && bytes_[from] != kNul && !line_rules::ends_line(bytes_[from])) ++from;
  return from;
}

std::string_view LineReader::read_line() {
  if (!has_byte()) raise_failure(FailureCode::kInputPastEndOfFile);
  // A line that lies whole in the buffer without a NUL is delivered from it.
  const std::size_t start = position_;
  std::size_t stop = next_stop(start);
  if (stop < lines_end_ && bytes_[stop] != kNul && stop - start <= kMaxLine) {
    position_ = stop + 1;
    if (bytes_[stop] == kCr && bytes_[position_] == kLf) ++position_;
    return std::string_view(bytes_.get() + start, stop - start);
  }
  line_.clear();
  for (;;) {
    stop = next_stop(position_);
    if (line_.size() + (stop - position_) > kMaxLine) {
      raise_failure(FailureCode::kIllegalFunctionCall);
    }
    line_.append(bytes_.get() + position_, stop - position_);
    position_ = stop;
    if (stop == count_) {
      if (!has_byte()) return line_;
      continue;
    }
    const char byte = bytes_[stop];
    ++position_;
    if (byte == kNul) continue;
    // A CR takes an LF directly after it with it, even from the next block.
    if (byte == kCr && has_byte() && bytes_[position_] == kLf) ++position_;
    return line_;
  }
}

}  // namespace novrak
