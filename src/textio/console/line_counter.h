// The progress counter of a pass over a list. For every line read, the
// cursor goes back to the counter's column and the number of lines so far
// shows there as a number item (the console's put_number), counting from 1
// and never wrapping. The counts collect and are written or drawn together
// by show(), which the pass calls before anything else is written, and which
// happens at the latest when the counter goes away: the stream's bytes and
// the screen's final state are those of one count per line. A counter of a
// quiet row (a stream only) writes nothing while it counts, and its last
// count alone, after one blank, when it goes away.
#pragma once

#include <chrono>
#include <climits>
#include <memory>

namespace novrak {

class Screen;
class StreamOutput;
class CounterText;

class LineCounter {
 public:
  // Exactly one of `stream` and `screen` is set; the caller has checked that
  // `column` lies in 1 to `width`. `last_count_only` needs `stream`.
  LineCounter(StreamOutput* stream, Screen* screen, int column, int width,
              bool last_count_only = false);
  ~LineCounter();
  LineCounter(LineCounter&&) noexcept;
  LineCounter(const LineCounter&) = delete;
  LineCounter& operator=(const LineCounter&) = delete;

  // Counts one more line.
  void count_line() {
    if (++unshown_ >= lines_per_show_) show();
  }
  // Counts `lines` more lines, as that many count_line() do.
  void count_lines(long lines) {
    while (unshown_ + lines >= lines_per_show_) {
      lines -= lines_per_show_ - unshown_;
      unshown_ = lines_per_show_;
      show();
    }
    unshown_ += lines;
  }

  // Writes or draws the counts not yet shown.
  void show();
  // Done before the pass asks its file for more bytes: shows the counts and
  // sends the console's output on, at once when the read may wait (a pipe,
  // a device), else when it was last sent kFlushInterval ago or more.
  void flush_before_read(bool read_may_wait);

 private:
  void draw_on_screen();
  void write_last_count();

  StreamOutput* stream_;
  Screen* screen_;
  int column_;
  int width_;
  long lines_per_show_;
  long unshown_ = 0;
  bool last_count_only_;
  std::unique_ptr<CounterText> text_;
  std::chrono::steady_clock::time_point last_flush_{};
};

}  // namespace novrak
