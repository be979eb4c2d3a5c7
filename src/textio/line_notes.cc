#include "textio/line_notes.h"

#include "textio/line_reader.h"
#include "textio/stop_marks.h"

namespace novrak {
namespace {

constexpr char kNul = 0;
constexpr char kLf = 10;
constexpr char kCr = 13;

// A CR LF after an ordinary byte ends a line whatever state the reading is
// in: the byte has cleared any run of LFs, and the LF goes with the CR.
bool ends_line_in_any_state(const char* bytes, std::size_t at) {
  const char before = bytes[at - 1];
  return before != kNul && before != kLf && before != kCr;
}

}  // namespace

BlockNotes::BlockNotes(std::size_t capacity)
    : marks_(std::make_unique_for_overwrite<std::uint64_t[]>(stop_mark_words(capacity))),
      lines_(std::make_unique_for_overwrite<NotedLine[]>(kMaxLines)) {}

void BlockNotes::take(const char* bytes, std::size_t count, bool first_block,
                      const LineNoter* noter) {
  text_end_ = mark_stops(bytes, count, marks_.get());
  line_count_ = 0;
  if (noter == nullptr) return;

  // The stop bytes one after the other: a plain line's CR, then its LF,
  // then the next line's CR.
  const std::uint64_t* marks = marks_.get();
  std::size_t index = 0;
  std::uint64_t bits = marks[0];
  const auto next_stop = [&] {
    while (bits == 0) bits = marks[++index];
    const std::size_t stop = index * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
    bits &= bits - 1;
    return stop;
  };
  const auto is_line_end = [&](std::size_t stop) {
    return stop + 1 < text_end_ && bytes[stop] == kCr && bytes[stop + 1] == kLf;
  };
  std::size_t start = 0;
  // Moves `start` to the line after the first CR LF from `stop` on that
  // ends a line in any state; false when the text ends first.
  const auto resynchronize = [&](std::size_t stop) {
    while (stop < text_end_ &&
           !(stop > 0 && is_line_end(stop) && ends_line_in_any_state(bytes, stop))) {
      stop = next_stop();
    }
    if (stop >= text_end_) return false;
    next_stop();  // the LF
    start = stop + 2;
    return true;
  };

  if (!first_block && !resynchronize(next_stop())) return;
  while (line_count_ < kMaxLines) {
    const std::size_t stop = next_stop();
    if (stop >= text_end_) break;
    if (is_line_end(stop) && stop - start <= line_bytes::kMaxLine) {
      lines_[line_count_++] =
          NotedLine{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(stop - start), 0};
      next_stop();  // the LF
      start = stop + 2;
    } else if (!resynchronize(stop)) {
      // Any other line is left to the reader; the notes go on after it.
      break;
    }
  }
  if (line_count_ > 0) noter->note_lines(bytes, lines_.get(), line_count_);
}

}  // namespace novrak
