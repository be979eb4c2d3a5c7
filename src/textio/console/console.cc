#include "textio/console/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "failure/failure.h"
#include "failure/run_end.h"
#include "textio/console/console_format.h"
#include "textio/console/console_reply.h"
#include "textio/console/console_screen.h"
#include "textio/console/console_stream.h"
#include "textio/console/line_counter.h"
#include "textio/console/reply_editor.h"
#include "textio/console/terminal.h"
#include "textio/interrupt.h"

namespace novrak {
namespace {

constexpr std::string_view kQuestionEnd = "? ";
constexpr std::string_view kRedoFromStart = "Redo from start";
constexpr std::string_view kBreakText = "*Break*";
constexpr std::string_view kKeyPromptText = "Hit any key to return to system";
constexpr std::chrono::milliseconds kKeyPromptPause{500};
constexpr TerminalSize kSizeWithoutTerminal{80, 25};
constexpr const char* kControllingTerminal = "/dev/tty";
constexpr std::string_view kDumbTerminal = "dumb";

// A terminal that cannot be told where to put the cursor (TERM unset, empty
// or "dumb": an editor's shell buffer, some serial consoles) is written to
// and read from as a file is.
bool terminal_moves_cursor() {
  const char* name = std::getenv("TERM");
  return name != nullptr && *name != '\0' && name != kDumbTerminal;
}

class StandardConsole final : public Console {
 public:
  StandardConsole(int input_fd, int output_fd) : input_fd_(input_fd) {
    const bool cursor = terminal_moves_cursor();
    const bool screen = cursor && Terminal::is_terminal(output_fd);
    keyboard_ = cursor && Terminal::is_terminal(input_fd);
    size_ = screen      ? Terminal::size_of(output_fd).value_or(kSizeWithoutTerminal)
            : keyboard_ ? Terminal::size_of(input_fd).value_or(kSizeWithoutTerminal)
                        : kSizeWithoutTerminal;
    utf8_ = Terminal::locale_is_utf8();
    if (screen) {
      // The cursor position report comes from the terminal, which is not
      // standard input when that is redirected.
      const int keys = keyboard_ ? input_fd : open_controlling_terminal(O_RDONLY);
      terminal_ = std::make_unique<Terminal>(output_fd, keys);
      auto screen_output = std::make_unique<Screen>(*terminal_, size_.width, size_.height,
                                                    /*keep_last_row=*/true, utf8_);
      screen_ = screen_output.get();
      output_ = std::move(screen_output);
      screen_->start();
      if (keyboard_) terminal_->quiet_mode();
    } else {
      auto stream_output = std::make_unique<StreamOutput>(output_fd);
      stream_ = stream_output.get();
      output_ = std::move(stream_output);
      if (keyboard_) {
        // The typing is shown on the terminal while the output goes on.
        terminal_ = std::make_unique<Terminal>(open_controlling_terminal(O_WRONLY), input_fd);
      }
    }
  }

  ~StandardConsole() override {
    restore();
    terminal_.reset();
    if (tty_fd_ >= 0) close(tty_fd_);
  }

  // The console's own items are few (the summary, the messages, a list's
  // name and count): each is sent on at once, so that what the run has
  // written shows before it waits for anything.
  void put_text(std::string_view text) override {
    fit(text.size());
    output_->draw(text);
    flush_item();
  }

  void put_line(std::string_view text) override {
    fit(text.size());
    output_->draw(text);
    end_line();
  }

  void put_number(std::int64_t number) override {
    const NumberText item(number);
    fit(item.view().size());
    output_->draw_plain(item.view());
    flush_item();
  }

  void put_number_line(std::int64_t number) override {
    const NumberText item(number);
    fit(item.view().size());
    output_->draw_plain(item.view());
    end_line();
  }

  void end_line() override {
    output_->end_line();
    output_->flush();
    quiet_row_ = false;
  }

  int cursor_column() const override {
    const int column = output_->screen_column();
    return column > size_.width ? 1 : column;
  }

  bool row_full() const override { return output_->screen_column() >= size_.width; }

  void move_to_column(int column) override {
    check_column(column);
    output_->move_to_column(column);
  }

  int width() const override { return size_.width; }

  LineCounter line_counter(int column) override {
    check_column(column);
    return LineCounter(stream_, screen_, column, size_.width, quiet_row_);
  }

  void set_quiet(bool quiet) override { quiet_ = quiet && stream_ != nullptr; }

  void start_pass_row() override { quiet_row_ = quiet_; }

  std::string ask_reply(std::string_view question) override {
    for (;;) {
      output_->draw(question);
      output_->draw(kQuestionEnd);
      const ReplyRead read = read_reply();
      // The keyboard editor has drawn the reply on the screen already.
      if (!(keyboard_ && screen_ != nullptr)) output_->draw(read.text);
      if (read.end == ReplyEnd::kBreak) take_break_path();
      if (read.end == ReplyEnd::kEndOfInput) {
        output_->flush();
        raise_failure(FailureCode::kInputPastEndOfFile);
      }
      output_->end_line();
      if (auto reply = parse_reply_line(read.text)) return *reply;
      output_->end_line();
      output_->draw(kRedoFromStart);
      output_->end_line();
    }
  }

  void put_break() override { output_->draw(kBreakText); }

  void write_raw(std::string_view bytes) override {
    quiet_row_ = false;
    output_->write_raw(bytes);
  }

  bool interactive() const override { return keyboard_ && screen_ != nullptr; }

  void key_prompt() override {
    output_->end_line();
    output_->draw(kKeyPromptText);
    output_->flush();
    std::this_thread::sleep_for(kKeyPromptPause);
    // A Ctrl+C that ended the run does not answer the prompt; SIGTERM or
    // SIGHUP, before or during the wait, ends it.
    acknowledge_break();
    if (keyboard_ && terminal_ && !interrupt_requested()) {
      terminal_->discard_typeahead();
      terminal_->raw_mode();
      // A stop and continue, or a resize, is no key; the prompt is drawn
      // again.
      while (terminal_->read_key().kind == KeyKind::kInterrupted && !interrupt_requested()) {
        output_->flush();
      }
      terminal_->leave_raw_mode();
    }
    output_->end_line();
    output_->flush();
  }

  void flush() override { output_->flush(); }

  void restore() override {
    if (restored_) return;
    restored_ = true;
    output_->flush();
    if (screen_ != nullptr) screen_->restore();
    if (terminal_) terminal_->restore();
  }

 private:
  int open_controlling_terminal(int flags) {
    tty_fd_ = ::open(kControllingTerminal, flags | O_CLOEXEC | O_NOCTTY);
    return tty_fd_;
  }

  void fit(std::size_t length) {
    if (quiet_row_) return;
    if (needs_line_end(length, output_->fit_column(), size_.width)) output_->end_line();
  }

  // Each item is sent on at once, except on a quiet pass row, which is sent
  // on whole at its end.
  void flush_item() {
    if (!quiet_row_) output_->flush();
  }

  void check_column(int column) const {
    if (column < 1 || column > size_.width) raise_failure(FailureCode::kIllegalFunctionCall);
  }

  ReplyRead read_reply() {
    if (interrupt_requested()) return {"", ReplyEnd::kBreak};
    if (!keyboard_) {
      output_->flush();
      return read_stream_reply(input_fd_, reply_after_cr_);
    }
    // Raw mode before the question shows, so that no key typed in answer to
    // it is echoed by the terminal itself.
    terminal_->raw_mode();
    output_->flush();
    if (screen_ != nullptr) return edit_reply(*terminal_, *screen_);
    // Stream output: the typing is shown where the keyboard's terminal has
    // its cursor, and the line is ended there too.
    Screen echo(*terminal_, size_.width, size_.height, /*keep_last_row=*/false, utf8_);
    echo.start();
    ReplyRead read = edit_reply(*terminal_, echo);
    if (read.end == ReplyEnd::kBreak) echo.draw(kBreakText);
    echo.end_line();
    echo.restore();
    return read;
  }

  int input_fd_;
  bool keyboard_ = false;
  bool utf8_ = false;
  TerminalSize size_;
  int tty_fd_ = -1;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<ConsoleOutput> output_;
  Screen* screen_ = nullptr;
  StreamOutput* stream_ = nullptr;
  bool restored_ = false;
  bool quiet_ = false;           // quiet mode on a stream
  bool quiet_row_ = false;       // a pass's row in quiet mode, until its line end
  bool reply_after_cr_ = false;  // the last stream reply ended with a CR
};

}  // namespace

std::unique_ptr<Console> Console::open(int input_fd, int output_fd) {
  return std::make_unique<StandardConsole>(input_fd, output_fd);
}

}  // namespace novrak
