#include "textio/console/console_screen.h"

#include <algorithm>
#include <cstring>

#include "textio/console/cp437.h"

namespace novrak {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kCursorQueryTimeout{200};
constexpr milliseconds kRedrawInterval{40};
// Reading the clock costs little but not nothing; the counter may change two
// million times in a run.
constexpr int kChangesPerClockCheck = 256;
constexpr char kUnshownGlyph = '?';
constexpr std::string_view kScrollUp = "\n";

bool holds_control_code(std::string_view characters) {
  return std::any_of(characters.begin(), characters.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 32; });
}

}  // namespace

Screen::Screen(Terminal& terminal, int width, int height, bool keep_last_row, bool utf8)
    : terminal_(terminal),
      width_(width),
      keep_last_row_(keep_last_row),
      height_(height),
      bottom_(bottom_for(height)),
      utf8_(utf8),
      cells_(static_cast<std::size_t>(width)) {}

void Screen::start() {
  const auto position = terminal_.cursor_position(kCursorQueryTimeout);
  start_ = position.value_or(TerminalPosition{height_, 1});
  start_.row = std::clamp(start_.row, 1, height_);
  start_.column = std::clamp(start_.column, 1, width_);
  row_ = start_.row;
  column_ = start_.column;
  if (row_ > bottom_) {
    row_ = bottom_;
    scroll_pending_ = true;
  }
  if (bottom_ < height_) {
    // Setting the region homes the terminal's cursor: put it back.
    Terminal::append_scroll_region(pending_, 1, bottom_);
    region_set_ = true;
  }
  Terminal::append_move(pending_, start_.row, start_.column);
  terminal_.write(pending_);
  pending_.clear();
  shown_row_ = start_.row;
  shown_column_ = start_.column;
}

void Screen::restore() {
  if (restored_) return;
  // The cursor left where the terminal has the run's last row now.
  if (seen_changes_ != Terminal::change_count()) resume();
  if (!scroll_pending_ && column_ > width_) end_line();
  flush_cells();
  if (region_set_) Terminal::append_full_scroll_region(pending_);
  if (scroll_pending_) {
    Terminal::append_move(pending_, start_.row, start_.column);
  } else {
    Terminal::append_move(pending_, row_, column_);
  }
  terminal_.write(pending_);
  pending_.clear();
  restored_ = true;
}

void Screen::scroll_now() {
  scroll_pending_ = false;
  scroll();
}

void Screen::set_cursor(int row, int column) {
  touch();
  row = std::clamp(row, 1, bottom_);
  if (row != row_) flush_cells();
  row_ = row;
  column_ = std::clamp(column, 1, width_ + 1);
}

void Screen::draw(std::string_view characters) {
  if (holds_control_code(characters)) {
    touch();
    for (char c : characters) draw_byte(static_cast<unsigned char>(c));
    changed();
  } else {
    draw_plain(characters);
  }
}

void Screen::draw_byte(unsigned char c) {
  switch (c) {
    case 7:
      bell();
      return;
    case 9:
      do {
        draw_byte(' ');
      } while ((column_ - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      end_line();
      return;
    case 11:
      set_cursor(1, 1);
      return;
    case 12:
      flush_cells();
      for (int row = 1; row <= bottom_; ++row) {
        Terminal::append_move(pending_, row, 1);
        Terminal::append_erase_row(pending_);
      }
      row_ = 1;
      column_ = 1;
      return;
    case 28:
      if (column_ < width_) {
        ++column_;
      } else if (row_ < bottom_) {
        set_cursor(row_ + 1, 1);
      }
      return;
    case 29:
      if (column_ > 1) {
        column_ = std::min(column_ - 1, width_);
      } else if (row_ > 1) {
        set_cursor(row_ - 1, width_);
      }
      return;
    case 30:
      set_cursor(row_ - 1, column_);
      return;
    case 31:
      set_cursor(row_ + 1, column_);
      return;
    default:
      break;
  }
  if (column_ > width_) end_line();
  const char cell = static_cast<char>(c);
  put_cells(std::string_view(&cell, 1));
}

void Screen::flush_cells() {
  if (dirty_first_ > dirty_last_) return;
  Terminal::append_move(pending_, row_, dirty_first_);
  for (int column = dirty_first_; column <= dirty_last_; ++column) {
    append_glyph(static_cast<unsigned char>(cells_[column - 1]));
  }
  dirty_first_ = width_ + 1;
  dirty_last_ = 0;
}

void Screen::append_glyph(unsigned char c) {
  if (c >= 32 && c < 127) {
    pending_ += static_cast<char>(c);
  } else if (utf8_) {
    pending_ += cp437_glyph_utf8(c);
  } else {
    pending_ += c == 0 ? ' ' : kUnshownGlyph;
  }
}

void Screen::end_line() {
  touch();
  flush_cells();
  // The new row starts blank, so that a resumed run can draw it again whole.
  std::fill(cells_.begin(), cells_.end(), ' ');
  if (row_ < bottom_) {
    ++row_;
  } else {
    scroll();
  }
  column_ = 1;
  changed();
}

void Screen::scroll() {
  flush_cells();
  Terminal::append_move(pending_, bottom_, 1);
  pending_ += kScrollUp;
  ++scroll_count_;
}

void Screen::write_raw(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      end_line();
      ++i;
    } else if (c == '\r') {
      move_to_column(1);
    } else {
      draw(bytes.substr(i, 1));
    }
  }
  sync();
}

void Screen::bell() { pending_ += Terminal::kBell; }

void Screen::check_clock() {
  changes_until_clock_check_ = kChangesPerClockCheck;
  if (std::chrono::steady_clock::now() - last_sync_ >= kRedrawInterval ||
      pending_.size() >= kPendingLimit) {
    sync();
  }
}

void Screen::resume() {
  const bool continued = seen_continues_ != Terminal::continue_count();
  seen_continues_ = Terminal::continue_count();
  seen_changes_ = Terminal::change_count();
  if (const auto size = terminal_.size()) {
    height_ = size->height;
    bottom_ = bottom_for(height_);
  }
  // What was not yet sent was placed for the rows before; the cursor's row
  // is drawn whole below.
  pending_.clear();
  dirty_first_ = width_ + 1;
  dirty_last_ = 0;
  const std::vector<char> cells = cells_;
  const int column = std::min(column_, width_ + 1);
  const int old_row = row_;
  const long scrolls = scroll_count_;
  start();
  if (!continued) {
    // A resize leaves the terminal's cursor on the run's row: the row is
    // emptied and drawn again in place (on the kept last row, emptied, and
    // drawn a row higher).
    Terminal::append_move(pending_, start_.row, 1);
    Terminal::append_erase_row(pending_);
  }
  // A cursor on the kept last row scrolls up first; after a stop, a cursor
  // after the shell's text moves to the next row.
  const bool on_kept_row = scroll_pending_;
  touch();
  if (continued && !on_kept_row && column_ > 1) end_line();
  cells_ = cells;
  column_ = column;
  dirty_first_ = 1;
  dirty_last_ = std::min(column - 1, width_);
  for (int last = width_; last > dirty_last_; --last) {
    if (cells_[last - 1] != ' ' && cells_[last - 1] != '\0') {
      dirty_last_ = last;
      break;
    }
  }
  scroll_count_ = scrolls + (old_row - row_);
}

void Screen::sync() {
  if (restored_) return;
  if (seen_changes_ != Terminal::change_count()) resume();
  flush_cells();
  const int shown_column = std::min(column_, width_);
  if (!pending_.empty() || row_ != shown_row_ || shown_column != shown_column_) {
    Terminal::append_move(pending_, row_, shown_column);
    terminal_.write(pending_);
    pending_.clear();
    shown_row_ = row_;
    shown_column_ = shown_column;
  }
  last_sync_ = std::chrono::steady_clock::now();
  // The first change after a redraw looks at the clock again.
  changes_until_clock_check_ = 0;
}

}  // namespace novrak
