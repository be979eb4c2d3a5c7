// The progress counter of a pass over a list. For every line read, the
// cursor goes back to the counter's column and the number of lines so far
// shows there as a number item (the console's put_number), counting from 1
// and wrapping at 16 bits. The counts collect and are written or drawn
// together by show(), which the pass calls before anything else is written,
// and which happens at the latest when the counter goes away: the stream's
// bytes and the screen's final state are those of one count per line. The
// screen takes them at least every few hundred lines, and line by line when
// the counter's column leaves no room for the longest count.
#pragma once

#include "textio/console_format.h"
#include "textio/console_screen.h"
#include "textio/console_stream.h"

namespace novrak {

class LineCounter {
 public:
  // Exactly one of `stream` and `screen` is set; the caller has checked that
  // `column` lies in 1 to `width`.
  LineCounter(StreamOutput* stream, Screen* screen, int column, int width)
      : stream_(stream),
        screen_(screen),
        column_(column),
        width_(width),
        // Where even the longest item fits, a count drawn over the one
        // before it leaves no trace of it when both have the same size.
        screen_collects_(screen != nullptr &&
                         column + static_cast<int>(NumberText::kMaxSize) - 1 <= width) {}
  ~LineCounter() { show(); }
  LineCounter(const LineCounter&) = delete;
  LineCounter& operator=(const LineCounter&) = delete;

  // Counts one more line.
  void count_line() {
    if (stream_ != nullptr) {
      ++unshown_;
    } else if (screen_collects_) {
      if (++unshown_ == kScreenLinesPerShow) show();
    } else {
      text_.step();
      draw_on_screen();
    }
  }

  // Writes or draws the counts not yet shown.
  void show() {
    if (unshown_ == 0) return;
    if (stream_ != nullptr) {
      stream_->draw_counting(text_, unshown_, width_);
    } else {
      // Drawn: the last count of each run of counts of the same size.
      for (long left = unshown_; left > 0; --left) {
        text_.step();
        if (left == 1 || text_.steps_in_place() == 0) draw_on_screen();
      }
    }
    unshown_ = 0;
  }

 private:
  // The screen's model takes the counts in groups this large at most.
  static constexpr long kScreenLinesPerShow = 256;

  void draw_on_screen() {
    char item[NumberText::kCapacity];
    text_.store(item);
    screen_->move_to_column(column_);
    if (needs_line_end(text_.size(), screen_->fit_column(), width_)) screen_->end_line();
    screen_->draw_plain(std::string_view(item, text_.size()));
  }

  StreamOutput* stream_;
  Screen* screen_;
  int column_;
  int width_;
  bool screen_collects_;
  long unshown_ = 0;
  CounterText text_{0};
};

}  // namespace novrak
