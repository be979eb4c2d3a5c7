// Screen-mode console output: the console's own model of the cursor (row,
// column 1 to W + 1, W + 1 being wrap-pending) over the text area, rows 1 to
// the bottom row. The terminal follows the model: changes of the cursor's
// row collect as cells and are redrawn at most every few tens of
// milliseconds, and flush() sends the final state at once. Control codes and
// bytes from 128 up are drawn as code page 437 glyphs, never sent as they are.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textio/console/console_output.h"
#include "textio/console/terminal.h"

namespace novrak {

class Screen final : public ConsoleOutput {
 public:
  // `keep_last_row`: row `height` is outside the text area and never
  // changes (a scrolling region holds rows 1 to height - 1). Without it the
  // whole screen scrolls. `utf8`: glyphs are sent as UTF-8, else as "?".
  Screen(Terminal& terminal, int width, int height, bool keep_last_row, bool utf8);

  // Takes the terminal's cursor as the starting cursor (the last row when the
  // terminal does not say) and prepares the scrolling region.
  void start();
  // Puts the terminal's scrolling region back and leaves its cursor after
  // the output. Nothing is drawn afterwards. Idempotent.
  void restore();

  int fit_column() const override { return column_; }
  int screen_column() const override { return column_; }
  void move_to_column(int column) override {
    touch();
    column_ = column;
  }
  void draw(std::string_view characters) override;
  void draw_plain(std::string_view characters) override {
    if (characters.empty()) return;
    touch();
    if (column_ + static_cast<long>(characters.size()) - 1 <= width_) {
      put_cells(characters);
    } else {
      for (char c : characters) draw_byte(static_cast<unsigned char>(c));
    }
    changed();
  }
  void end_line() override;
  void write_raw(std::string_view bytes) override;
  void flush() override { sync(); }

  int row() const { return row_; }
  int width() const { return width_; }
  // How many rows up the rows drawn earlier have moved: one for each scroll
  // of the text area, and as far as the cursor's row moved when the screen
  // was set up again after a stop or a resize.
  long scroll_count() const { return scroll_count_; }
  // Puts the cursor anywhere in the text area; column W + 1 is wrap-pending.
  void set_cursor(int row, int column);
  void bell();
  // Makes the terminal show the model now.
  void sync();

 private:
  // Pending sequences beyond this size are written out at once.
  static constexpr std::size_t kPendingLimit = 64 * 1024;

  // The scroll the last-row rule holds back, done before the first change.
  void touch() {
    if (scroll_pending_) scroll_now();
  }
  void scroll_now();
  // After the program was stopped and continued, or the terminal resized:
  // the terminal's region and cursor may be the shell's, its height another.
  // Takes the height and the cursor again and sets the region up for them.
  // After a stop the run goes on from a fresh row at the cursor; after a
  // resize alone, on the cursor's row. The cursor's row is drawn there again.
  void resume();
  int bottom_for(int height) const { return keep_last_row_ && height > 1 ? height - 1 : height; }
  void draw_byte(unsigned char c);
  void put_cells(std::string_view characters) {
    const int first = column_;
    const int last = column_ + static_cast<int>(characters.size()) - 1;
    // The cells between two separate changes are not known here, so they
    // must not be sent: a change away from the dirty span sends it first.
    if (dirty_first_ <= dirty_last_ && (first > dirty_last_ + 1 || last + 1 < dirty_first_)) {
      flush_cells();
    }
    std::memcpy(cells_.data() + (first - 1), characters.data(), characters.size());
    if (dirty_first_ > dirty_last_) {
      dirty_first_ = first;
      dirty_last_ = last;
    } else {
      dirty_first_ = std::min(dirty_first_, first);
      dirty_last_ = std::max(dirty_last_, last);
    }
    column_ = last + 1;
  }
  void flush_cells();
  void scroll();
  // Counts a change; every so many it looks at the clock and redraws when
  // the last redraw is old enough.
  void changed() {
    if (--changes_until_clock_check_ > 0 && pending_.size() < kPendingLimit) return;
    check_clock();
  }
  void check_clock();
  void append_glyph(unsigned char c);

  Terminal& terminal_;
  const int width_;
  const bool keep_last_row_;
  int height_;
  int bottom_;
  const bool utf8_;

  int row_ = 1;
  int column_ = 1;
  long scroll_count_ = 0;
  // Set by the last-row rule: the first drawing or cursor move scrolls first.
  bool scroll_pending_ = false;
  bool region_set_ = false;
  bool restored_ = false;
  long seen_continues_ = Terminal::continue_count();
  long seen_changes_ = Terminal::change_count();
  TerminalPosition start_{};

  // Cells of the cursor's row not yet sent, columns dirty_first_ to
  // dirty_last_ (none when dirty_first_ > dirty_last_).
  std::vector<char> cells_;
  int dirty_first_ = 1;
  int dirty_last_ = 0;
  // Sequences built but not yet written: sent in one write by sync().
  std::string pending_;
  int shown_row_ = 0;
  int shown_column_ = 0;

  int changes_until_clock_check_ = 0;
  std::chrono::steady_clock::time_point last_sync_{};
};

}  // namespace novrak
