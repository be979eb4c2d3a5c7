// The progress counter of a pass over a list. For every line read, the
// cursor goes back to the counter's column and the number of lines so far
// shows there as a number item (the console's put_number), counting from 1
// and wrapping at 16 bits. On the screen every line's count reaches the
// screen's model at once; in stream mode the counts collect and are written
// together by show(), before anything else is written and at the latest when
// the counter goes away, so that the stream's bytes are the same.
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
      : stream_(stream), screen_(screen), column_(column), width_(width) {}
  ~LineCounter() { show(); }
  LineCounter(const LineCounter&) = delete;
  LineCounter& operator=(const LineCounter&) = delete;

  // Counts one more line.
  void count_line() {
    if (stream_ != nullptr) {
      ++unshown_;
      return;
    }
    text_.step();
    char item[NumberText::kCapacity];
    text_.store(item);
    screen_->move_to_column(column_);
    if (needs_line_end(text_.size(), screen_->fit_column(), width_)) screen_->end_line();
    screen_->draw_plain(std::string_view(item, text_.size()));
  }

  // Writes the counts not yet written to the stream.
  void show() {
    if (unshown_ == 0) return;
    stream_->draw_counting(text_, unshown_, width_);
    unshown_ = 0;
  }

 private:
  StreamOutput* stream_;
  Screen* screen_;
  int column_;
  int width_;
  long unshown_ = 0;
  CounterText text_{0};
};

}  // namespace novrak
