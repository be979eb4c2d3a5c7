#include "textio/console/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <optional>

#include "textio/console/cp437.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr std::string_view kCursorPositionRequest = "\x1b[6n";
constexpr std::string_view kControlSequenceIntroducer = "\x1b[";
// How long the rest of an escape sequence or of a UTF-8 character may take
// to arrive after its first byte.
constexpr int kSequenceTimeoutMs = 50;
constexpr std::size_t kMaxSequenceLength = 16;
// How long the end of the run waits for the answer to a cursor query that
// has not come yet.
constexpr std::chrono::milliseconds kLateReportWait{500};

void append_number(std::string& out, int value) {
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// What the stop handler puts back, prepared before it can run: it may only
// make async-signal-safe calls. The scrolling region is reset between saving
// and restoring the cursor, since setting the region homes it.
constexpr std::string_view kStopSequence = "\0337\033[r\0338";
volatile std::sig_atomic_t g_stop_output_fd = -1;
volatile std::sig_atomic_t g_stop_keyboard_fd = -1;
termios g_stop_settings{};
volatile std::sig_atomic_t g_continues = 0;
volatile std::sig_atomic_t g_resizes = 0;

extern "C" void stop_job(int);

// Async-signal-safe: the stop handler sets its own signal's handling again.
void handle(int signal_number, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

extern "C" void stop_job(int) {
  const int saved_errno = errno;
  if (g_stop_output_fd >= 0) {
    [[maybe_unused]] const ssize_t ignored =
        ::write(g_stop_output_fd, kStopSequence.data(), kStopSequence.size());
  }
  if (g_stop_keyboard_fd >= 0) tcsetattr(g_stop_keyboard_fd, TCSANOW, &g_stop_settings);
  // The stop's own default action stops the job, except in a process group
  // that no shell could continue (an orphaned one), where the system drops
  // it: there the run goes on at once instead of waiting for ever.
  handle(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  handle(SIGTSTP, stop_job);
  // Stopped and continued or not, the terminal was given back: the run sets
  // it up again.
  g_continues = g_continues + 1;
  errno = saved_errno;
}

extern "C" void note_continue(int) { g_continues = g_continues + 1; }

extern "C" void note_resize(int) { g_resizes = g_resizes + 1; }

// The stop and the continue without SA_RESTART, so that a read blocked at the
// stop returns and the keyboard's mode is set again before the next one; a
// resize with it, since it matters only for the next drawing.
void handle_terminal_signals(void (*on_stop)(int), void (*on_continue)(int),
                             void (*on_resize)(int)) {
  handle(SIGTSTP, on_stop);
  handle(SIGCONT, on_continue);
  handle(SIGWINCH, on_resize, SA_RESTART);
}

// How far `bytes` goes as a cursor position report, ESC [ row ; column R.
struct CursorReport {
  bool started = false;  // every byte fits the report's form so far
  bool whole = false;
  TerminalPosition position;
};

CursorReport match_cursor_report(std::string_view bytes) {
  CursorReport match;
  if (bytes.empty() || bytes[0] != '\x1b') return match;
  if (bytes.size() == 1) {
    match.started = true;
    return match;
  }
  if (bytes[1] != '[') return match;
  std::size_t i = 2;
  int* numbers[] = {&match.position.row, &match.position.column};
  for (int* number : numbers) {
    const std::size_t digits = i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - digits < 5) {
      *number = *number * 10 + (bytes[i] - '0');
      ++i;
    }
    if (i == bytes.size()) {
      match.started = true;
      return match;
    }
    const char end = number == numbers[0] ? ';' : 'R';
    if (i == digits || bytes[i] != end) return match;
    ++i;
  }
  match.started = true;
  match.whole = i == bytes.size();
  return match;
}

bool contains_utf8(std::string_view value) {
  const std::string upper = upper_cased(value);
  return upper.find("UTF-8") != std::string::npos || upper.find("UTF8") != std::string::npos;
}

}  // namespace

Terminal::Terminal(int output_fd, int keyboard_fd)
    : output_fd_(output_fd), keyboard_fd_(keyboard_fd), utf8_(locale_is_utf8()) {
  if (keyboard_fd_ >= 0 && tcgetattr(keyboard_fd_, &saved_settings_) == 0) saved_ = true;
  if (saved_) {
    seen_continues_ = continue_count();
    g_stop_settings = saved_settings_;
    g_stop_keyboard_fd = keyboard_fd_;
    g_stop_output_fd = output_fd_;
    handle_terminal_signals(stop_job, note_continue, note_resize);
    if ((saved_settings_.c_lflag & ISIG) != 0 && saved_settings_.c_cc[VSUSP] != _POSIX_VDISABLE) {
      suspend_key_ = static_cast<unsigned char>(saved_settings_.c_cc[VSUSP]);
    }
  }
}

Terminal::~Terminal() { restore(); }

bool Terminal::is_terminal(int fd) { return fd >= 0 && isatty(fd) == 1; }

std::optional<TerminalSize> Terminal::size_of(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_col, size.ws_row};
}

bool Terminal::locale_is_utf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return contains_utf8(value);
  }
  return false;
}

void Terminal::write(std::string_view bytes) const {
  if (output_fd_ < 0) return;
  while (!bytes.empty()) {
    const ssize_t written = ::write(output_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::optional<TerminalPosition> Terminal::cursor_position(std::chrono::milliseconds timeout) {
  if (!saved_ || output_fd_ < 0) return std::nullopt;
  follow_continue();
  const Mode previous = mode_;
  set_mode(Mode::kRaw);
  std::optional<TerminalPosition> position;
  // The report would come after the keys typed before it. With no reply
  // being read, those keys are not the program's: the position is not asked,
  // and they stay in the terminal for whoever reads next.
  if (previous == Mode::kRaw || !keys_waiting()) {
    write(kCursorPositionRequest);
    ++reports_pending_;
    position = read_cursor_report(timeout);
  }
  set_mode(previous);
  if (previous != Mode::kRaw) give_back_typeahead();
  return position;
}

std::optional<TerminalPosition> Terminal::read_cursor_report(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string report;
  std::optional<TerminalPosition> position;
  while (reports_pending_ > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A report that has begun is read to its end.
    const int wait = report.empty() ? static_cast<int>(left.count())
                                    : std::max(static_cast<int>(left.count()), kSequenceTimeoutMs);
    if (wait <= 0) break;
    const int byte = read_device_byte(wait);
    if (byte == kSignal) continue;
    if (byte < 0) break;
    // Whatever cannot be part of a report was typed.
    if (byte == '\x1b') {
      typed_ahead_ += report;
      report.clear();
    } else if (report.empty()) {
      typed_ahead_ += static_cast<char>(byte);
      continue;
    }
    report += static_cast<char>(byte);
    const CursorReport match = match_cursor_report(report);
    if (match.whole) {
      --reports_pending_;
      position = match.position;
      report.clear();
    } else if (!match.started) {
      typed_ahead_ += report;
      report.clear();
    }
  }
  typed_ahead_ += report;
  // The last report answers the last query.
  return reports_pending_ == 0 ? position : std::nullopt;
}

bool Terminal::keys_waiting() const {
  int count = 0;
  return !typed_ahead_.empty() || (ioctl(keyboard_fd_, FIONREAD, &count) == 0 && count > 0);
}

void Terminal::give_back_typeahead() {
  for (const char c : typed_ahead_) {
    if (ioctl(keyboard_fd_, TIOCSTI, &c) != 0) break;
  }
  typed_ahead_.clear();
}

void Terminal::set_mode(Mode mode) {
  if (!saved_ || mode == mode_) return;
  termios settings = saved_settings_;
  if (mode == Mode::kQuiet) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  } else if (mode == Mode::kRaw) {
    settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    settings.c_cflag |= CS8;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
  }
  // TCSANOW rather than TCSAFLUSH: keys typed ahead stay for the reply.
  tcsetattr(keyboard_fd_, TCSANOW, &settings);
  mode_ = mode;
}

void Terminal::follow_continue() {
  if (seen_continues_ == continue_count()) return;
  seen_continues_ = continue_count();
  const Mode mode = mode_;
  mode_ = Mode::kAsFound;
  set_mode(mode);
}

long Terminal::continue_count() { return g_continues; }

long Terminal::change_count() { return g_continues + g_resizes; }

void Terminal::quiet_mode() {
  run_mode_ = Mode::kQuiet;
  set_mode(Mode::kQuiet);
}

void Terminal::raw_mode() { set_mode(Mode::kRaw); }

void Terminal::leave_raw_mode() { set_mode(run_mode_); }

int Terminal::read_byte(int timeout_ms) {
  follow_continue();
  if (!typed_ahead_.empty()) {
    const unsigned char byte = static_cast<unsigned char>(typed_ahead_.front());
    typed_ahead_.erase(0, 1);
    return byte;
  }
  return read_device_byte(timeout_ms);
}

int Terminal::read_device_byte(int timeout_ms) {
  if (keyboard_fd_ < 0) return kEnd;
  if (timeout_ms >= 0) {
    pollfd ready{keyboard_fd_, POLLIN, 0};
    const int result = poll(&ready, 1, timeout_ms);
    if (result < 0) return errno == EINTR ? kSignal : kEnd;
    if (result == 0) return kNoByte;
  }
  unsigned char byte = 0;
  const ssize_t got = ::read(keyboard_fd_, &byte, 1);
  if (got == 1) return byte;
  if (got < 0 && errno == EINTR) return kSignal;
  return kEnd;
}

Key Terminal::read_key() {
  for (;;) {
    if (const auto key = read_one_key()) return *key;
  }
}

std::optional<Key> Terminal::read_one_key() {
  const int byte = read_byte(-1);
  if (suspend_key_ && byte == *suspend_key_ && g_stop_keyboard_fd == keyboard_fd_) {
    // Raw mode takes the suspend key from the terminal: the program stops
    // itself, as the terminal would have stopped it.
    raise(SIGTSTP);
    return Key{KeyKind::kInterrupted};
  }
  switch (byte) {
    case kSignal:
      return Key{KeyKind::kInterrupted};
    case kEnd:
    case kNoByte:
      return Key{KeyKind::kEndOfInput};
    case 1:
      return Key{KeyKind::kHome};
    case 2:
      return Key{KeyKind::kLeft};
    case 3:
      return Key{KeyKind::kBreak};
    case 4:
      return Key{KeyKind::kDelete};
    case 5:
      return Key{KeyKind::kEnd};
    case 6:
      return Key{KeyKind::kRight};
    case 8:
    case 127:
      return Key{KeyKind::kBackspace};
    case 10:
    case 13:
      return Key{KeyKind::kEnter};
    case 27:
      return read_escape_sequence();
    default:
      break;
  }
  if (byte >= 32 && byte < 127) return Key{KeyKind::kCharacter, static_cast<char>(byte)};
  if (byte >= 128)
    return utf8_ ? read_utf8_character(byte) : Key{KeyKind::kCharacter, static_cast<char>(byte)};
  return Key{KeyKind::kUnknown};
}

std::optional<Key> Terminal::read_escape_sequence() {
  const int introducer = read_byte(kSequenceTimeoutMs);
  if (introducer != '[' && introducer != 'O') return Key{KeyKind::kUnknown};
  std::string parameters;
  int final_byte = kNoByte;
  while (parameters.size() < kMaxSequenceLength) {
    const int byte = read_byte(kSequenceTimeoutMs);
    if (byte < 0) return Key{KeyKind::kUnknown};
    if (byte >= 0x40 && byte <= 0x7E) {
      final_byte = byte;
      break;
    }
    parameters += static_cast<char>(byte);
  }
  if (final_byte == 'R' && reports_pending_ > 0 && introducer == '[' &&
      match_cursor_report("\x1b[" + parameters + "R").whole) {
    // The late answer to a cursor query: no key.
    --reports_pending_;
    return std::nullopt;
  }
  switch (final_byte) {
    case 'C':
      return Key{KeyKind::kRight};
    case 'D':
      return Key{KeyKind::kLeft};
    case 'H':
      return Key{KeyKind::kHome};
    case 'F':
      return Key{KeyKind::kEnd};
    case '~':
      if (parameters == "1" || parameters == "7") return Key{KeyKind::kHome};
      if (parameters == "4" || parameters == "8") return Key{KeyKind::kEnd};
      if (parameters == "3") return Key{KeyKind::kDelete};
      break;
    default:
      break;
  }
  return Key{KeyKind::kUnknown};
}

Key Terminal::read_utf8_character(int lead) {
  int continuation_count = 0;
  char32_t code_point = 0;
  if ((lead & 0xE0) == 0xC0) {
    continuation_count = 1;
    code_point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    continuation_count = 2;
    code_point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    continuation_count = 3;
    code_point = lead & 0x07;
  } else {
    return {KeyKind::kUnknown};
  }
  for (int i = 0; i < continuation_count; ++i) {
    const int byte = read_byte(kSequenceTimeoutMs);
    if (byte < 0 || (byte & 0xC0) != 0x80) return {KeyKind::kUnknown};
    code_point = (code_point << 6) | static_cast<char32_t>(byte & 0x3F);
  }
  // A typed character is kept as its code page 437 byte.
  const auto byte = cp437_high_byte(code_point);
  if (!byte) return {KeyKind::kUnknown};
  return {KeyKind::kCharacter, static_cast<char>(*byte)};
}

void Terminal::discard_typeahead() {
  typed_ahead_.clear();
  if (keyboard_fd_ >= 0) tcflush(keyboard_fd_, TCIFLUSH);
}

void Terminal::restore() {
  if (saved_ && (reports_pending_ > 0 || !typed_ahead_.empty())) {
    // A report still to come is read to its end, and the keys read with it
    // go back to the terminal, for the shell.
    set_mode(Mode::kRaw);
    read_cursor_report(kLateReportWait);
    give_back_typeahead();
  }
  if (saved_ && g_stop_keyboard_fd == keyboard_fd_) {
    handle_terminal_signals(SIG_DFL, SIG_DFL, SIG_DFL);
    g_stop_keyboard_fd = -1;
    g_stop_output_fd = -1;
  }
  if (saved_ && mode_ != Mode::kAsFound) tcsetattr(keyboard_fd_, TCSANOW, &saved_settings_);
  mode_ = Mode::kAsFound;
  run_mode_ = Mode::kAsFound;
}

void Terminal::append_move(std::string& out, int row, int column) {
  out += kControlSequenceIntroducer;
  append_number(out, row);
  out += ';';
  append_number(out, column);
  out += 'H';
}

void Terminal::append_scroll_region(std::string& out, int top, int bottom) {
  out += kControlSequenceIntroducer;
  append_number(out, top);
  out += ';';
  append_number(out, bottom);
  out += 'r';
}

void Terminal::append_full_scroll_region(std::string& out) {
  out += kControlSequenceIntroducer;
  out += 'r';
}

void Terminal::append_erase_row(std::string& out) {
  out += kControlSequenceIntroducer;
  out += "2K";
}

}  // namespace novrak
