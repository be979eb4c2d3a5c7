#include "textio/line_reader.h"

#include "failure/failure.h"
#include "textio/read_ahead.h"
#include "textio/stop_marks.h"

namespace novrak {
namespace {

// Blocks read ahead come whole, with their notes.
static_assert(ReadAhead::kBlockSize == LineReader::kReadSize);

using line_bytes::kCr;
using line_bytes::kMaxLine;

constexpr char kNul = 0;
constexpr char kLf = 10;

}  // namespace

LineReader::LineReader(std::unique_ptr<ReadableFile> file)
    : file_(std::move(file)),
      scratch_(std::make_unique_for_overwrite<char[]>(kReadSize)),
      own_marks_(std::make_unique_for_overwrite<std::uint64_t[]>(stop_mark_words(kReadSize))) {
  line_.reserve(kMaxLine);
}

bool LineReader::has_byte() {
  if (position_ < count_) return true;
  if (!at_end_ && !refill()) at_end_ = true;
  return !at_end_;
}

bool LineReader::refill() {
  if (file_done_) return false;
  const std::string_view block = file_->read(scratch_.get(), kReadSize);
  bytes_ = block.data();
  count_ = block.size();
  position_ = 0;
  if (count_ == 0) {
    file_done_ = true;
    return false;
  }
  // The file ends at its first Ctrl-Z: the bytes from there on are never
  // delivered and nothing more is read.
  std::size_t end;
  if (const BlockNotes* notes = file_->notes()) {
    marks_ = notes->marks();
    end = notes->text_end();
    noted_ = notes->lines();
    noted_count_ = notes->line_count();
  } else {
    marks_ = own_marks_.get();
    end = mark_stops(bytes_, count_, own_marks_.get());
    noted_count_ = 0;
  }
  next_noted_ = 0;
  if (end < count_) {
    count_ = end;
    file_done_ = true;
  }
  return count_ > 0;
}

void LineReader::gather(std::size_t from, std::size_t to) {
  line_.append(bytes_ + from, to - from);
}

std::string_view LineReader::read_line_gathering() {
  if (!has_byte()) raise_failure(FailureCode::kInputPastEndOfFile);
  line_.clear();
  // The line lies in bytes_ from `start` until a NUL or a refill makes it
  // gather into line_.
  bool gathering = false;
  bool after_lf = false;
  std::size_t start = position_;
  for (;;) {
    const char* bytes = bytes_;
    const std::size_t i = find_stop(position_);
    if (i > position_) after_lf = false;
    if (line_.size() + (i - start) > kMaxLine) raise_failure(FailureCode::kIllegalFunctionCall);

    if (i == count_) {
      gather(start, i);
      gathering = true;
      position_ = i;
      if (!has_byte()) return line_;
      start = position_;
      continue;
    }
    position_ = i + 1;
    const char c = bytes[i];
    if (c == kLf) {
      after_lf = true;
    } else if (c == kCr && after_lf) {
      after_lf = false;
    } else if (c == kNul) {
      gather(start, i);
      gathering = true;
      after_lf = false;
      start = position_;
    } else {
      // A CR that ends the line; an LF right after it goes with it.
      if (position_ == count_) {
        gather(start, i);
        if (has_byte() && bytes_[position_] == kLf) ++position_;
        return line_;
      }
      if (bytes_[position_] == kLf) ++position_;
      if (!gathering) return std::string_view(bytes + start, i - start);
      gather(start, i);
      return line_;
    }
  }
}

}  // namespace novrak
