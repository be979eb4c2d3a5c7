#include "textio/console/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>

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

extern "C" void stop_job(int) {
  const int saved_errno = errno;
  if (g_stop_output_fd >= 0) {
    [[maybe_unused]] const ssize_t ignored =
        ::write(g_stop_output_fd, kStopSequence.data(), kStopSequence.size());
  }
  if (g_stop_keyboard_fd >= 0) tcsetattr(g_stop_keyboard_fd, TCSANOW, &g_stop_settings);
  raise(SIGSTOP);
  errno = saved_errno;
}

extern "C" void note_continue(int) { g_continues = g_continues + 1; }

// Without SA_RESTART, so that a read blocked at the stop returns and the
// keyboard's mode is set again before the next one.
void handle_job_control(void (*on_stop)(int), void (*on_continue)(int)) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_stop;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = on_continue;
  sigaction(SIGCONT, &action, nullptr);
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
    handle_job_control(stop_job, note_continue);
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
  write(kCursorPositionRequest);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string reply;
  std::optional<TerminalPosition> position;
  while (!position) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const int byte = read_byte(static_cast<int>(left.count()));
    if (byte == kNoByte || byte == kEnd) break;
    if (byte == kSignal) continue;
    reply += static_cast<char>(byte);
    // The answer is ESC [ row ; column R; anything before it was typed.
    const std::size_t start = reply.rfind('\x1b');
    if (start == std::string::npos) {
      typed_ahead_ += reply;
      reply.clear();
      continue;
    }
    typed_ahead_ += reply.substr(0, start);
    reply.erase(0, start);
    if (byte != 'R') continue;
    TerminalPosition found;
    const char* first = reply.data() + 2;
    const char* last = reply.data() + reply.size() - 1;
    auto row = std::from_chars(first, last, found.row);
    if (reply.size() > 2 && reply[1] == '[' && row.ec == std::errc() && row.ptr < last &&
        *row.ptr == ';') {
      auto column = std::from_chars(row.ptr + 1, last, found.column);
      if (column.ec == std::errc() && column.ptr == last) position = found;
    }
    if (!position) {
      typed_ahead_ += reply;
      reply.clear();
    }
  }
  set_mode(previous);
  return position;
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
  const int byte = read_byte(-1);
  switch (byte) {
    case kSignal:
      return {KeyKind::kInterrupted};
    case kEnd:
    case kNoByte:
      return {KeyKind::kEndOfInput};
    case 1:
      return {KeyKind::kHome};
    case 2:
      return {KeyKind::kLeft};
    case 3:
      return {KeyKind::kBreak};
    case 4:
      return {KeyKind::kDelete};
    case 5:
      return {KeyKind::kEnd};
    case 6:
      return {KeyKind::kRight};
    case 8:
    case 127:
      return {KeyKind::kBackspace};
    case 10:
    case 13:
      return {KeyKind::kEnter};
    case 27:
      return read_escape_sequence();
    default:
      break;
  }
  if (byte >= 32 && byte < 127) return {KeyKind::kCharacter, static_cast<char>(byte)};
  if (byte >= 128)
    return utf8_ ? read_utf8_character(byte) : Key{KeyKind::kCharacter, static_cast<char>(byte)};
  return {KeyKind::kUnknown};
}

Key Terminal::read_escape_sequence() {
  const int introducer = read_byte(kSequenceTimeoutMs);
  if (introducer != '[' && introducer != 'O') return {KeyKind::kUnknown};
  std::string parameters;
  int final_byte = kNoByte;
  while (parameters.size() < kMaxSequenceLength) {
    const int byte = read_byte(kSequenceTimeoutMs);
    if (byte < 0) return {KeyKind::kUnknown};
    if (byte >= 0x40 && byte <= 0x7E) {
      final_byte = byte;
      break;
    }
    parameters += static_cast<char>(byte);
  }
  switch (final_byte) {
    case 'C':
      return {KeyKind::kRight};
    case 'D':
      return {KeyKind::kLeft};
    case 'H':
      return {KeyKind::kHome};
    case 'F':
      return {KeyKind::kEnd};
    case '~':
      if (parameters == "1" || parameters == "7") return {KeyKind::kHome};
      if (parameters == "4" || parameters == "8") return {KeyKind::kEnd};
      if (parameters == "3") return {KeyKind::kDelete};
      break;
    default:
      break;
  }
  return {KeyKind::kUnknown};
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
  if (saved_ && g_stop_keyboard_fd == keyboard_fd_) {
    handle_job_control(SIG_DFL, SIG_DFL);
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
