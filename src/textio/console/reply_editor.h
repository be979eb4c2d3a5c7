// The reply editor: the line typed as the answer to the question, at most
// 255 characters, with an insertion point. An edit that cannot be done is
// refused and leaves the line as it was; the caller rings the bell.
#pragma once

#include <cstddef>
#include <string>

#include "textio/console/console_reply.h"

namespace novrak {

class Screen;
class Terminal;

class ReplyEditor {
 public:
  // Each returns false when the edit is refused.
  bool insert(char c);
  bool erase_before();  // Backspace
  bool erase_at();      // Delete
  bool move_left();
  bool move_right();
  void move_home() { cursor_ = 0; }
  void move_end() { cursor_ = text_.size(); }

  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }

 private:
  std::string text_;
  std::size_t cursor_ = 0;
};

// Reads one reply from the keyboard in raw mode, echoing it on `screen` from
// its cursor on, wrapping at the right margin. The cursor is left at the end
// of the reply, however it ended.
ReplyRead edit_reply(Terminal& terminal, Screen& screen);

}  // namespace novrak
