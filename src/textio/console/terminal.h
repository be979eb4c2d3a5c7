// The terminal the console draws on and reads keys from: the one place that
// knows escape sequences and termios. The keyboard's settings are saved when
// the Terminal is made and put back by restore(), which is idempotent.
// Ctrl+Z (SIGTSTP, or the suspend key read in raw mode) puts the terminal
// back as found (settings and scrolling region, the cursor where it stands)
// and stops the program; once it is continued, the Terminal sets its mode
// again before its next read, and change_count() tells the screen to set
// itself up again, as it does after a resize (SIGWINCH). Keys typed while
// the answer to a cursor query is read are kept for the reply being read,
// or given back to the terminal when none is.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace novrak {

struct TerminalSize {
  int width = 0;
  int height = 0;
};

struct TerminalPosition {
  int row = 0;
  int column = 0;
};

enum class KeyKind {
  kCharacter,  // `byte` is the typed character (32 up)
  kEnter,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kBreak,        // Ctrl+C
  kInterrupted,  // a signal arrived while waiting
  kEndOfInput,   // the terminal went away
  kUnknown,      // any other key; refused
};

struct Key {
  KeyKind kind = KeyKind::kUnknown;
  char byte = 0;
};

class Terminal {
 public:
  // Either descriptor may be -1: nothing is drawn, or no key can be read.
  Terminal(int output_fd, int keyboard_fd);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  static bool is_terminal(int fd);
  static std::optional<TerminalSize> size_of(int fd);
  // True when the locale (LC_ALL, LC_CTYPE, LANG) asks for UTF-8.
  static bool locale_is_utf8();

  // Writes all of `bytes` in one go where the system allows; errors ignored.
  void write(std::string_view bytes) const;

  // Asks the terminal where its cursor is; nothing when it does not answer
  // within `timeout`, or when keys typed ahead wait outside a reply (they
  // would come before the answer). Keys typed meanwhile are kept for
  // read_key() in raw mode, else given back. An answer that comes late is
  // read to its end by a later read_key() or by restore().
  std::optional<TerminalPosition> cursor_position(std::chrono::milliseconds timeout);

  // Keyboard modes. Quiet: typed keys are not echoed while the program
  // draws. Raw: keys arrive one by one, unechoed, Ctrl+C as a key.
  void quiet_mode();
  void raw_mode();
  // Back to the mode the run uses between replies (quiet, or as found).
  void leave_raw_mode();

  // Waits for one key; escape sequences of the editing keys are decoded. The
  // suspend key stops the program (see above) and reads as kInterrupted.
  Key read_key();
  void discard_typeahead();

  // Puts the keyboard's settings back, after reading to its end an answer
  // to a cursor query still to come; keys read ahead go back to the terminal.
  void restore();

  // The terminal's size now; nothing without a terminal.
  std::optional<TerminalSize> size() const { return size_of(output_fd_); }

  // How often the program has been continued after a stop.
  static long continue_count();
  // How often the terminal may have changed under the program: continued
  // after a stop, or resized.
  static long change_count();

  static void append_move(std::string& out, int row, int column);
  static void append_scroll_region(std::string& out, int top, int bottom);
  static void append_full_scroll_region(std::string& out);
  static void append_erase_row(std::string& out);
  static constexpr char kBell = '\a';

 private:
  enum class Mode { kAsFound, kQuiet, kRaw };
  // A byte from the keyboard, or one of these: nothing within the timeout,
  // a signal, the end of input.
  static constexpr int kNoByte = -1;
  static constexpr int kSignal = -2;
  static constexpr int kEnd = -3;
  // A key typed ahead first, else a byte from the keyboard.
  int read_byte(int timeout_ms);
  int read_device_byte(int timeout_ms);
  void set_mode(Mode mode);
  // After a stop the keyboard is as found: the run's mode is set again.
  void follow_continue();
  // Nothing for the late answer to a cursor query, which is no key.
  std::optional<Key> read_one_key();
  std::optional<Key> read_escape_sequence();
  Key read_utf8_character(int lead);
  // Reads the keyboard until the answer to the pending cursor query is whole
  // or `timeout` passes; other bytes are typed keys, kept in order.
  std::optional<TerminalPosition> read_cursor_report(std::chrono::milliseconds timeout);
  bool keys_waiting() const;
  // Puts the kept keys back into the terminal's input, as if typed again.
  void give_back_typeahead();

  int output_fd_;
  int keyboard_fd_;
  bool saved_ = false;
  termios saved_settings_{};
  Mode mode_ = Mode::kAsFound;
  Mode run_mode_ = Mode::kAsFound;
  bool utf8_;
  std::string typed_ahead_;
  int reports_pending_ = 0;                   // cursor queries not answered yet
  std::optional<unsigned char> suspend_key_;  // Ctrl+Z, as the terminal had it
  long seen_continues_ = 0;
};

}  // namespace novrak
