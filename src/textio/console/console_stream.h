// Stream-mode console output: every character one byte of standard output,
// line ends as CR LF, byte 0 never written, no wrapping. Output is buffered
// in large blocks; failed writes are ignored, as for any console output.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "textio/console/console_format.h"
#include "textio/console/console_output.h"

namespace novrak {

class StreamOutput final : public ConsoleOutput {
 public:
  explicit StreamOutput(int fd);
  ~StreamOutput() override;
  StreamOutput(const StreamOutput&) = delete;
  StreamOutput& operator=(const StreamOutput&) = delete;

  int fit_column() const override { return column_; }
  // Nothing is drawn on the screen in stream mode, so its cursor stays in
  // column 1 and moving it changes nothing: a counter column taken from it
  // never creeps from one list to the next.
  int screen_column() const override { return 1; }
  void move_to_column(int) override {}

  void draw(std::string_view characters) override;
  void draw_plain(std::string_view characters) override {
    append(characters);
    column_ += static_cast<int>(characters.size());
  }
  // Draws the next `count` items of a counter whose last item is `item`,
  // with the fit rule for a row of `width` characters. `item` ends as the
  // last one drawn.
  void draw_counting(CounterText& item, long count, int width);
  void end_line() override;
  void write_raw(std::string_view bytes) override;
  void flush() override;

 private:
  void append(std::string_view bytes) {
    if (bytes.size() <= kBufferSize - buffered_) {
      std::memcpy(buffer_.get() + buffered_, bytes.data(), bytes.size());
      buffered_ += bytes.size();
    } else {
      append_beyond_buffer(bytes);
    }
  }
  void append_beyond_buffer(std::string_view bytes);
  // Draws decades of a counter's items (ten that differ only in their last
  // digit) while `count` leaves ten and the buffer has room; returns how
  // many items it drew.
  long draw_decades(CounterText& item, long count, int width);
  void write_out(std::string_view bytes) const;

  static constexpr std::size_t kBufferSize = 64 * 1024;
  // The widest row on which counters are drawn a decade at a time.
  static constexpr int kMaxDecadeWidth = 1024;

  int fd_;
  int column_ = 1;
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
};

}  // namespace novrak
