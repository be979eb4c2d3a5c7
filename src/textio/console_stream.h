// Stream-mode console output: every character one byte of standard output,
// line ends as CR LF, byte 0 never written, no wrapping. Output is buffered
// in large blocks; failed writes are ignored, as for any console output.
#pragma once

#include <string>
#include <string_view>

#include "textio/console_output.h"

namespace novrak {

class StreamOutput final : public ConsoleOutput {
 public:
  explicit StreamOutput(int fd);
  ~StreamOutput() override;
  StreamOutput(const StreamOutput&) = delete;
  StreamOutput& operator=(const StreamOutput&) = delete;

  int fit_column() const override { return column_; }
  // The screen cursor is not drawn on in stream mode: it stays in column 1
  // of its row unless moved, and moving it writes nothing.
  int screen_column() const override { return screen_column_; }
  void move_to_column(int column) override { screen_column_ = column; }

  void draw(std::string_view characters) override;
  void end_line() override;
  void write_raw(std::string_view bytes) override;
  void flush() override;

 private:
  void append(std::string_view bytes);
  void write_out(std::string_view bytes) const;

  int fd_;
  int column_ = 1;
  int screen_column_ = 1;
  std::string buffer_;
};

}  // namespace novrak
