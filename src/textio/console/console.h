// The console: the operator's screen and keyboard. In screen mode (standard
// output is a terminal) it keeps its own model of the cursor (row, column,
// wrap-pending) and makes the terminal follow it; in stream mode (standard
// output redirected) every character is one byte of the output stream. A
// terminal whose TERM is unset, empty or "dumb" is taken as a file, on
// standard input as on standard output, so no escape sequence ever reaches
// it. The modes and the size W x H are fixed when it is opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace novrak {

class LineCounter;

class Console {
 public:
  // Decides the modes and the size once, from the given descriptors. In screen
  // mode the terminal is prepared (cursor position query, scrolling region).
  // The descriptors stay the caller's.
  static std::unique_ptr<Console> open(int input_fd = 0, int output_fd = 1);
  virtual ~Console() = default;

  // Each is one item for the fit rule: when it is longer than the room left on
  // the row and the cursor is not in column 1, the line is ended first. Each
  // reaches standard output before the call returns.
  virtual void put_text(std::string_view text) = 0;
  virtual void put_line(std::string_view text) = 0;
  // A number in the console number format: sign (blank or "-"), digits, blank.
  virtual void put_number(std::int64_t number) = 0;
  virtual void put_number_line(std::int64_t number) = 0;
  virtual void end_line() = 0;

  // The cursor column, 1 to W; 1 in the wrap-pending state.
  virtual int cursor_column() const = 0;
  // True when nothing more fits on the cursor's row: the cursor is in the
  // last column or wrap-pending.
  virtual bool row_full() const = 0;
  // Moves the cursor to a column of its row; fails with 5 outside 1 to W,
  // the cursor unchanged. In stream mode nothing is written.
  virtual void move_to_column(int column) = 0;
  virtual int width() const = 0;
  // The progress counter of a pass, showing its count from `column` on (see
  // line_counter.h); fails with 5 outside 1 to W. The console outlives it.
  virtual LineCounter line_counter(int column) = 0;

  // Quiet mode, for logs, set before the first pass. It changes only the rows
  // of the passes, and only in stream mode; the screen keeps its live
  // counter.
  virtual void set_quiet(bool quiet) = 0;
  // Starts a pass's row: the text naming the file, its counter and whatever
  // follows on the row up to its line end. In quiet stream mode no item of
  // the row is wrapped by the fit rule, the counter writes its last count
  // alone, one blank after the text before it (as the screen's row shows
  // it), and the row is sent on when it ends.
  virtual void start_pass_row() = 0;

  // Writes the question and "? ", reads one reply line and parses it; asks
  // again after "Redo from start". Ctrl+C or a termination signal ends the
  // run through the break path (take_break_path). Stream input that ends
  // before a CR fails with 62.
  virtual std::string ask_reply(std::string_view question) = 0;

  // The break path's text: "*Break*" where the cursor stands.
  virtual void put_break() = 0;
  // Writes bytes to standard output outside the console's items (after
  // pending console output), as the unhandled-failure report needs. On the
  // screen CR LF is one line end and control codes show as glyphs.
  virtual void write_raw(std::string_view bytes) = 0;
  // True when neither standard input nor standard output is redirected.
  virtual bool interactive() const = 0;
  // CR LF, "Hit any key to return to system", a short pause, typed-ahead keys
  // discarded, one key read without echo, CR LF. A noted Ctrl+C is forgotten
  // first; a termination signal noted before or during the wait ends it.
  virtual void key_prompt() = 0;

  // Sends pending output on; done before every read and at the end.
  virtual void flush() = 0;
  // Puts the terminal back as it was at start. Idempotent.
  virtual void restore() = 0;
};

}  // namespace novrak
