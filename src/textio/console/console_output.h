// Where the console's characters go: the screen model in screen mode, the
// output stream in stream mode. Each keeps the column that the fit rule
// measures from and the screen cursor's column; neither applies the fit rule.
#pragma once

#include <string_view>

namespace novrak {

class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;

  // The fit rule's column: the screen cursor's (W + 1 when wrap-pending) or,
  // in stream mode, the stream column.
  virtual int fit_column() const = 0;
  // The screen cursor's column, 1 to W + 1 (W + 1: wrap-pending).
  virtual int screen_column() const = 0;
  // Moves the screen cursor within its row; the caller checks 1 to W.
  virtual void move_to_column(int column) = 0;

  // The characters of one item, control codes acting as the mode says.
  virtual void draw(std::string_view characters) = 0;
  // An item known to hold no control character, such as a number.
  virtual void draw_plain(std::string_view characters) = 0;
  virtual void end_line() = 0;
  // Bytes written as a program writes them to a terminal or a file: CR LF is
  // one line end. Used for reports outside the console's own output.
  virtual void write_raw(std::string_view bytes) = 0;

  // Sends everything pending on, so that what shows is the model's state.
  virtual void flush() = 0;
};

}  // namespace novrak
