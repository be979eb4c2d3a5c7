#include "textio/console/line_counter.h"

#include <algorithm>
#include <string_view>

#include "textio/console/console_format.h"
#include "textio/console/console_screen.h"
#include "textio/console/console_stream.h"

namespace novrak {
namespace {

// The screen's model takes the counts in groups this large at most.
constexpr long kScreenLinesPerShow = 256;
// How old the output sent last may get while regular files are read.
constexpr std::chrono::milliseconds kFlushInterval{50};

}  // namespace

LineCounter::LineCounter(StreamOutput* stream, Screen* screen, int column, int width,
                         bool last_count_only)
    : stream_(stream),
      screen_(screen),
      column_(column),
      width_(width),
      // The stream takes the counts when the pass shows them. On the screen,
      // where even the longest item fits, a count drawn over the one before
      // it leaves no trace of it when both have the same size, so they are
      // drawn in groups; elsewhere line by line, for the fit rule.
      lines_per_show_(stream != nullptr ? LONG_MAX
                      : column + static_cast<int>(NumberText::kMaxSize) - 1 <= width
                          ? kScreenLinesPerShow
                          : 1),
      last_count_only_(last_count_only),
      text_(std::make_unique<CounterText>(0)) {}

LineCounter::~LineCounter() {
  if (!text_) return;
  if (last_count_only_) {
    write_last_count();
  } else {
    show();
  }
}

LineCounter::LineCounter(LineCounter&&) noexcept = default;

void LineCounter::show() {
  if (unshown_ == 0 || last_count_only_) return;
  if (stream_ != nullptr) {
    stream_->draw_counting(*text_, unshown_, width_);
  } else {
    // Drawn: the first and the last count of each run of counts of the same
    // size; the ones between leave no trace under the last.
    for (long left = unshown_; left > 0;) {
      const long same_size = static_cast<long>(std::min<std::int64_t>(left, text_->plain_steps()));
      if (same_size > 0) {
        text_->advance(same_size);
        left -= same_size;
      } else {
        text_->step();
        --left;
      }
      draw_on_screen();
    }
  }
  unshown_ = 0;
}

void LineCounter::flush_before_read(bool read_may_wait) {
  if (last_count_only_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!read_may_wait && now - last_flush_ < kFlushInterval) return;
  last_flush_ = now;
  show();
  if (stream_ != nullptr) {
    stream_->flush();
  } else {
    screen_->flush();
  }
}

// Where the screen leaves the column before the counter unwritten, which
// shows a blank, the row of a log gets one.
void LineCounter::write_last_count() {
  if (unshown_ == 0) return;
  const NumberText item(unshown_);
  stream_->draw_plain(" ");
  stream_->draw_plain(item.view());
  unshown_ = 0;
}

void LineCounter::draw_on_screen() {
  char item[NumberText::kCapacity];
  text_->store(item);
  screen_->move_to_column(column_);
  if (needs_line_end(text_->size(), screen_->fit_column(), width_)) screen_->end_line();
  screen_->draw_plain(std::string_view(item, text_->size()));
}

}  // namespace novrak
