#include "textio/files/line_reader.h"

#include "failure/failure.h"
#include "textio/interrupt.h"

namespace novrak {
namespace {

using line_rules::kByteOrderMark;
using line_rules::kCr;
using line_rules::kLf;
using line_rules::kMaxLine;
using line_rules::kNul;

}  // namespace

LineReader::LineReader(std::unique_ptr<ReadableFile> file)
    : file_(std::move(file)),
      bytes_(std::make_unique_for_overwrite<char[]>(kReadSize)),
      marks_(std::make_unique_for_overwrite<std::uint64_t[]>(stop_mark_words(kReadSize))) {}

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
  // The file ends at its first Ctrl-Z: the bytes from there on are never
  // delivered and nothing more is read.
  count_ = mark_stops(bytes_.get(), read, marks_.get());
  if (count_ < read) file_done_ = true;
  for (std::size_t i = count_ - (count_ > 0); i-- > 0;) {
    if (line_rules::ends_line(bytes_[i])) {
      lines_end_ = i + 1;
      break;
    }
  }
  // A block of the byte-order mark alone has nothing to deliver yet.
  if (position_ == count_ && !file_done_) return refill();
  return position_ < count_;
}

std::string_view LineReader::read_line_gathering() {
  if (!has_byte()) raise_failure(FailureCode::kInputPastEndOfFile);
  line_.clear();
  for (;;) {
    const std::size_t stop = next_mark(marks_.get(), position_);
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
