/*
 * Lets the user edit one line in place, keeping the text in memory and its picture on the screen
 * in step. The loop in edit_reply reads a key and applies it to the ReplyEditor, whose result says
 * whether the edit took effect. After an accepted edit, Echo redraws from the first changed
 * character and puts the cursor back on the insertion point; a refused one rings the bell. Echo
 * keeps no text, only where typing began, and works out each cell from that.
 */
#include "textio/console/reply_editor.h"

#include "textio/console/console_screen.h"
#include "textio/console/terminal.h"
#include "textio/interrupt.h"

namespace novrak {

bool ReplyEditor::insert(char c) {
  if (text_.size() >= kMaxReplyLength) return false;
  text_.insert(cursor_, 1, c);
  ++cursor_;
  return true;
}

bool ReplyEditor::erase_before() {
  if (cursor_ == 0) return false;
  // The cursor steps back first, so the erased index is that of the character before it: in "abc"
  // with the cursor at 3, index 2 goes and the cursor ends at 2.
  text_.erase(--cursor_, 1);
  return true;
}

bool ReplyEditor::erase_at() {
  if (cursor_ == text_.size()) return false;
  text_.erase(cursor_, 1);
  return true;
}

bool ReplyEditor::move_left() {
  if (cursor_ == 0) return false;
  --cursor_;
  return true;
}

bool ReplyEditor::move_right() {
  if (cursor_ == text_.size()) return false;
  ++cursor_;
  return true;
}

namespace {

// The reply as drawn on the screen: character j of the reply stands in the
// j-th cell after the cursor where typing began, rows wrapping at the margin.
class Echo {
 public:
  explicit Echo(Screen& screen)
      : screen_(screen),
        row_(screen.row()),
        column_(screen.screen_column()),
        scrolls_(screen.scroll_count()) {}

  // The cursor where it stands after drawing the first `count` characters.
  void place_after(std::size_t count) {
    if (count == 0) {
      screen_.set_cursor(origin_row(), column_);
      return;
    }
    const Cell cell = cell_of(count - 1);
    // After a character in the last column this gives width + 1, the wrap-pending position, not
    // the start of the next row.
    screen_.set_cursor(cell.row, cell.column + 1);
  }

  // The cursor on the character at the insertion point, or after the reply.
  void place(const ReplyEditor& editor) {
    if (editor.cursor() < editor.text().size()) {
      const Cell cell = cell_of(editor.cursor());
      screen_.set_cursor(cell.row, cell.column);
    } else {
      place_after(editor.text().size());
    }
  }

  // Redraws the reply from character `from` on, blanking the cells that a
  // longer reply had used.
  void redraw(const ReplyEditor& editor, std::size_t from, std::size_t old_length) {
    place_after(from);
    screen_.draw(std::string_view(editor.text()).substr(from));
    if (old_length > editor.text().size()) {
      screen_.draw(std::string(old_length - editor.text().size(), ' '));
    }
    place(editor);
  }

 private:
  struct Cell {
    int row;
    int column;
  };

  // Each scroll since typing began has moved the reply up a row: begun on row 24, after two
  // scrolls it starts on row 22.
  int origin_row() const { return row_ - static_cast<int>(screen_.scroll_count() - scrolls_); }

  Cell cell_of(std::size_t index) const {
    const int width = screen_.width();
    // Typing that begins wrap-pending begins on the next row.
    const long first = column_ > width ? width : column_ - 1;
    // With width 80 and typing begun in column 79, character 3 has offset 78 + 3 = 81: one row
    // down, column 2.
    const long offset = first + static_cast<long>(index);
    return {origin_row() + static_cast<int>(offset / width), static_cast<int>(offset % width) + 1};
  }

  Screen& screen_;
  const int row_;
  const int column_;
  const long scrolls_;
};

// Ties raw mode to a scope, so that each return in edit_reply leaves it.
class RawModeScope {
 public:
  explicit RawModeScope(Terminal& terminal) : terminal_(terminal) { terminal_.raw_mode(); }
  ~RawModeScope() { terminal_.leave_raw_mode(); }
  RawModeScope(const RawModeScope&) = delete;
  RawModeScope& operator=(const RawModeScope&) = delete;

 private:
  Terminal& terminal_;
};

}  // namespace

ReplyRead edit_reply(Terminal& terminal, Screen& screen) {
  RawModeScope raw_mode(terminal);
  Echo echo(screen);
  ReplyEditor editor;
  auto finish = [&](ReplyEnd end) {
    echo.place_after(editor.text().size());
    return ReplyRead{editor.text(), end};
  };
  for (;;) {
    if (interrupt_requested()) return finish(ReplyEnd::kBreak);
    screen.sync();
    const Key key = terminal.read_key();
    // Taken before the edit: insert and Delete change the text from the old insertion point on,
    // while Backspace changes it from one earlier and so redraws from the new cursor.
    const std::size_t from = editor.cursor();
    const std::size_t old_length = editor.text().size();
    bool accepted = true;
    switch (key.kind) {
      case KeyKind::kInterrupted:
        // Back to the interrupt check, without bell or drawing.
        continue;
      case KeyKind::kBreak:
        return finish(ReplyEnd::kBreak);
      case KeyKind::kEndOfInput:
        return finish(ReplyEnd::kEndOfInput);
      case KeyKind::kEnter:
        return finish(ReplyEnd::kEnter);
      case KeyKind::kCharacter:
        accepted = editor.insert(key.byte);
        if (accepted) echo.redraw(editor, from, old_length);
        break;
      case KeyKind::kBackspace:
        accepted = editor.erase_before();
        if (accepted) echo.redraw(editor, editor.cursor(), old_length);
        break;
      case KeyKind::kDelete:
        accepted = editor.erase_at();
        if (accepted) echo.redraw(editor, from, old_length);
        break;
      case KeyKind::kLeft:
        accepted = editor.move_left();
        break;
      case KeyKind::kRight:
        accepted = editor.move_right();
        break;
      case KeyKind::kHome:
        editor.move_home();
        break;
      case KeyKind::kEnd:
        editor.move_end();
        break;
      case KeyKind::kUnknown:
        accepted = false;
        break;
    }
    if (accepted) {
      echo.place(editor);
    } else {
      screen.bell();
    }
  }
}

}  // namespace novrak
