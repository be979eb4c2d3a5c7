#include "textio/files/line_reader.h"

#include <algorithm>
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

// The unfinished line moved to the front is at most kMaxLine characters and
// a CR whose LF may follow.
constexpr std::size_t kLineRoom = kMaxLine + 1;
constexpr std::size_t kBufferSize = kLineRoom + LineReader::kReadSize + LineReader::kSlack;

// The characters of bytes[start, end), a stretch of one line, without its
// line end.
std::size_t content_length(const char* bytes, std::size_t start, std::size_t end) {
  if (end > start && bytes[end - 1] == kLf) --end;
  if (end > start && bytes[end - 1] == kCr) --end;
  return end - start;
}

}  // namespace

LineReader::LineReader(std::unique_ptr<ReadableFile> file, LineStartKernel kernel)
    : file_(std::move(file)),
      kernel_(kernel),
      bytes_(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      starts_(std::make_unique_for_overwrite<std::uint32_t[]>(kBufferSize + 2)) {
  starts_[0] = 0;
}

std::size_t LineReader::read_more() {
  stop_if_interrupted();
  char* const into = bytes_.get() + data_end_;
  const std::size_t room = kReadSize;
  std::size_t read = file_->read(into, room);
  if (read == 0) {
    file_done_ = true;
    return 0;
  }
  if (!started_) {
    // When the first bytes could begin a byte-order mark, read on until they
    // tell; a mark is dropped.
    while (read < kByteOrderMark.size() &&
           kByteOrderMark.starts_with(std::string_view(into, read))) {
      stop_if_interrupted();
      const std::size_t more = file_->read(into + read, room - read);
      if (more == 0) {
        file_done_ = true;
        break;
      }
      read += more;
    }
    started_ = true;
    if (std::string_view(into, read).starts_with(kByteOrderMark)) {
      read -= kByteOrderMark.size();
      std::memmove(into, into + kByteOrderMark.size(), read);
    }
  }
  data_end_ += read;
  return read;
}

std::size_t LineReader::take_exactly(std::size_t first) {
  char* const bytes = bytes_.get();
  std::size_t end = data_end_;
  if (const void* ctrl_z = std::memchr(bytes + first, kCtrlZ, end - first)) {
    end = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - bytes);
    file_done_ = true;
  }
  std::size_t found = 0;
  bool open_line = open_line_;
  std::size_t to = first;
  for (std::size_t from = first; from < end; ++from) {
    const char byte = bytes[from];
    if (byte == kNul) {
      open_line = true;
      continue;
    }
    bytes[to++] = byte;
    open_line = true;
    if (byte == kLf) {
      starts_[++found] = static_cast<std::uint32_t>(to);
      open_line = false;
    } else if (byte == kCr && from + 1 < end) {
      // A CR takes an LF directly after it with it; a NUL between them
      // leaves them two line ends.
      if (bytes[from + 1] == kLf) bytes[to++] = bytes[++from];
      starts_[++found] = static_cast<std::uint32_t>(to);
      open_line = false;
    }
  }
  data_end_ = to;
  open_line_ = open_line;
  return found;
}

void LineReader::hold_back_long_line() {
  const char* const bytes = bytes_.get();
  // The longest stretch between two starts first, in one pass without a
  // branch; only a block that may hold a line too long is looked at again.
  std::uint32_t longest = 0;
  for (std::size_t i = 0; i < lines_; ++i) {
    longest = std::max(longest, starts_[i + 1] - starts_[i]);
  }
  for (std::size_t i = 0; longest > kMaxLine && i < lines_; ++i) {
    if (starts_[i + 1] - starts_[i] > kMaxLine &&
        content_length(bytes, starts_[i], starts_[i + 1]) > kMaxLine) {
      lines_ = i;
      line_too_long_ = true;
      return;
    }
  }
  // The unfinished line, once too long, stays too long.
  const std::size_t start = starts_[lines_];
  std::size_t end = data_end_;
  if (!file_done_ && end > start && bytes[end - 1] == kCr) --end;
  if (end - start > kMaxLine) line_too_long_ = true;
}

bool LineReader::fill() {
  if (line_too_long_) raise_failure(FailureCode::kIllegalFunctionCall);
  // The unfinished line moves to the front.
  const std::size_t rest = starts_[lines_];
  if (rest > 0) {
    std::memmove(bytes_.get(), bytes_.get() + rest, data_end_ - rest);
    data_end_ -= rest;
  }
  next_number_ += static_cast<std::int64_t>(lines_);
  lines_ = 0;
  taken_ = 0;
  starts_[0] = 0;
  while (true) {
    if (file_done_ && data_end_ == 0 && !open_line_) return false;
    // The unfinished line holds no line end but perhaps a CR as its last
    // byte, whose LF may be among the new bytes.
    std::size_t first = data_end_;
    if (first > 0 && bytes_[first - 1] == kCr) --first;
    const std::size_t read = file_done_ ? 0 : read_more();
    std::size_t found = 0;
    if (read > 0) {
      const LineStartsFound starts =
          kernel_(bytes_.get() + first, data_end_ - first, starts_.get() + 1);
      if (starts.flagged) {
        found = take_exactly(first);
      } else {
        found = starts.count;
        if (first > 0) {
          for (std::size_t i = 1; i <= found; ++i) starts_[i] += static_cast<std::uint32_t>(first);
        }
        open_line_ = found > 0 ? starts_[found] < data_end_ : data_end_ > 0 || open_line_;
      }
    }
    if (file_done_) {
      // At the end of the file a last CR ends its line, and what follows the
      // last line end is one more line.
      if (starts_[found] < data_end_ || open_line_) {
        starts_[++found] = static_cast<std::uint32_t>(data_end_);
      }
      open_line_ = false;
    }
    lines_ = found;
    hold_back_long_line();
    if (lines_ > 0) {
      // The bytes after the lines are set, so that a look past a line's end
      // never meets memory that was never written.
      std::memset(bytes_.get() + data_end_, 0, kSlack);
      return true;
    }
    if (line_too_long_) raise_failure(FailureCode::kIllegalFunctionCall);
    if (file_done_) {
      data_end_ = 0;
      return false;
    }
  }
}

LineBlock LineReader::read_block() {
  if (taken_ == lines_ && !fill()) return LineBlock{bytes_.get(), starts_.get(), 0, next_number_};
  LineBlock block{bytes_.get(), starts_.get() + taken_, lines_ - taken_,
                  next_number_ + static_cast<std::int64_t>(taken_)};
  taken_ = lines_;
  return block;
}

bool LineReader::end_of_file() { return taken_ == lines_ && !fill(); }

std::string_view LineReader::read_line() {
  if (end_of_file()) raise_failure(FailureCode::kInputPastEndOfFile);
  const LineBlock block{bytes_.get(), starts_.get(), lines_, next_number_};
  return block.line(taken_++);
}

}  // namespace novrak
