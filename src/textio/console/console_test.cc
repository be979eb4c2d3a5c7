/*
 * Checks the console in stream mode by the exact bytes it leaves in a file. A fixture puts
 * standard output on a temporary file and standard input on a pipe filled beforehand; a test makes
 * its console calls, then has the fixture flush and read the file back. Expected line ends come
 * from the fit rule on a row of 80, so the lengths in the tables are chosen around that edge. The
 * stream column cannot be read directly and is found by probing that rule. The signal test needs a
 * process of its own and judges it by exit status and file.
 */
#include "textio/console/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "failure/run_end.h"
#include "gtest/gtest.h"
#include "support/test_support.h"
#include "textio/console/line_counter.h"
#include "textio/interrupt.h"

namespace novrak {
namespace {

using testing::ScopedTempDir;

// A console on a redirected standard output (a file) and standard input (a
// pipe holding `input`, then its end): stream mode both ways.
class StreamConsole {
 public:
  // All the input goes into the pipe before anything reads it, so it must fit in the pipe's buffer
  // or this write would block for good. Closing the write end at once is what lets a read see the
  // end of input after the last byte.
  explicit StreamConsole(std::string_view input = "") {
    output_path_ = directory_.file("out");
    output_fd_ = ::open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int pipe_fds[2];
    EXPECT_EQ(pipe(pipe_fds), 0);
    EXPECT_EQ(write(pipe_fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(pipe_fds[1]);
    input_fd_ = pipe_fds[0];
    console_ = Console::open(input_fd_, output_fd_);
  }
  ~StreamConsole() {
    // The console goes before its descriptors are closed: a StreamOutput writes its remaining
    // buffer to the descriptor when it is destroyed.
    console_.reset();
    close(input_fd_);
    close(output_fd_);
  }

  Console& operator*() { return *console_; }
  Console* operator->() { return console_.get(); }

  // Returns everything written since the console was opened, not just what is new. Without the
  // flush, up to 64 KiB could still sit in the buffer and be absent from the file.
  std::string output() {
    console_->flush();
    return testing::read_file(output_path_).value_or("<no file>");
  }

 private:
  ScopedTempDir directory_;
  std::string output_path_;
  int output_fd_ = -1;
  int input_fd_ = -1;
  std::unique_ptr<Console> console_;
};

TEST(ConsoleStreamTest, IsStreamModeWithTheDefaultSize) {
  StreamConsole console;
  EXPECT_EQ(console->width(), 80);
  EXPECT_FALSE(console->interactive());
}

TEST(ConsoleStreamTest, NumberFormat) {
  struct Case {
    std::int16_t number;
    std::string expected;
  };
  // A number item is a blank or a minus sign, the digits and one blank. Two of the longest,
  // "-32768 ", take 14 columns, so the fit rule adds no line end between the two copies.
  const std::vector<Case> cases = {
      {0, " 0 "}, {7, " 7 "}, {-7, "-7 "}, {32767, " 32767 "}, {-32768, "-32768 "}, {10, " 10 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    StreamConsole console;
    console->put_number(c.number);
    console->put_number_line(c.number);
    EXPECT_EQ(console.output(), c.expected + c.expected + "\r\n");
  }
}

TEST(ConsoleStreamTest, FitRule) {
  struct Case {
    const char* name;
    int start_column;  // reached by writing start_column - 1 characters
    std::string item;  // a text item, or a number when `number` is set
    bool number = false;
    std::int16_t value = 0;
    bool line_end_first;
  };
  // An item of n characters at column c fits when c + n - 1 is at most 80: 30 characters at column
  // 51 end in column 80 and stay, at column 60 they would reach 89 and move down. Column 1 takes
  // an item of any length, as a new line would give it no more room, and an empty item never
  // causes a line end.
  const std::vector<Case> cases = {
      {"30 characters at column 60", 60, std::string(30, 'b'), false, 0, true},
      {"30 characters at column 51", 51, std::string(30, 'b'), false, 0, false},
      {"100 characters at column 10", 10, std::string(100, 'b'), false, 0, true},
      {"100 characters at column 1", 1, std::string(100, 'b'), false, 0, false},
      {"81 characters at column 1", 1, std::string(81, 'b'), false, 0, false},
      {"1 character at column 80", 80, "b", false, 0, false},
      {"2 characters at column 80", 80, "bb", false, 0, true},
      {"five digits at column 76", 76, " 12345 ", true, 12345, true},
      {"three digits at column 76", 76, " 123 ", true, 123, false},
      {"empty text beyond the width", 100, "", false, 0, false},
      {"1 character beyond the width", 100, "b", false, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamConsole console;
    // Put as a single item from column 1, so even the 99 characters that lead to column 100 go out
    // without a line end of their own.
    const std::string before(static_cast<std::size_t>(c.start_column - 1), 'a');
    console->put_text(before);
    if (c.number) {
      console->put_number(c.value);
    } else {
      console->put_text(c.item);
    }
    // For a number, `item` holds the text it should appear as, so one comparison serves both
    // kinds.
    EXPECT_EQ(console.output(), before + (c.line_end_first ? "\r\n" : "") + c.item);
  }
}

TEST(ConsoleStreamTest, EmptyLines) {
  StreamConsole console;
  console->put_line("");
  console->put_text(std::string(11, 'a'));
  console->put_line("");
  // Exactly 80 characters fill the row and leave the column at 81, with no line end written by
  // itself. The explicit end_line() therefore gives one CR LF, not two.
  console->put_text(std::string(80, 'b'));
  console->end_line();
  console->put_text("c");
  EXPECT_EQ(console.output(),
            "\r\n" + std::string(11, 'a') + "\r\n" + std::string(80, 'b') + "\r\n" + "c");
}

TEST(ConsoleStreamTest, ControlBytes) {
  StreamConsole console;
  // The zero byte is appended as a counted string, since a literal converted without a length
  // would stop at it. CR and LF each come out as CR LF, the zero byte vanishes, and the other
  // control bytes pass unchanged.
  console->put_text(std::string("a\rb\nc", 5) + std::string(1, '\0') + "d\t\x0b\x0c\x07\x1b");
  EXPECT_EQ(console.output(), "a\r\nb\r\ncd\t\x0b\x0c\x07\x1b");
}

// The stream column after `text`, found through the fit rule: the longest
// item that still goes on the same line.
int stream_column_after(std::string_view text) {
  // The first length that stays on the line fills it exactly, so the column is 81 minus that
  // length: after "a", 80 z's would wrap and 79 fit, giving 2. Each try needs a new console
  // because the z's move the column. `text` must not itself finish with a line end, which would
  // look like one caused by the z's.
  for (int room = 80; room >= 0; --room) {
    StreamConsole console;
    console->put_text(text);
    console->put_text(std::string(static_cast<std::size_t>(room), 'z'));
    if (console.output().find("\r\nz") == std::string::npos) return 81 - room;
  }
  return 0;
}

TEST(ConsoleStreamTest, StreamColumn) {
  struct Case {
    std::string text;
    int column;
  };
  // Tab stops lie at 9, 17 and so on: seven characters leave column 8 and a tab goes to 9, eight
  // leave column 9 and the tab goes to 17. Bytes 11 and 12 return to column 1 though they write no
  // line end, and the zero byte takes a column though it is never written.
  const std::vector<Case> cases = {
      {"", 1},          {"a", 2},           {"\t", 9},     {"a\t", 9},
      {"1234567\t", 9}, {"12345678\t", 17}, {"a\t\t", 17}, {"x\ry", 2},
      {"x\ny", 2},      {"ab\x0b", 1},      {"ab\x0c", 1}, {std::string(1, '\0'), 2},
      {"\x07", 2},      {"\x1b", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(stream_column_after(c.text), c.column);
  }
}

TEST(ConsoleStreamTest, CursorColumnIsTheScreenCursorAndWritesNothing) {
  StreamConsole console;
  console->put_text("Processing BBS list FOO.LST");
  EXPECT_EQ(console->cursor_column(), 1);
  // Nothing moves the screen cursor in stream mode, so a counter column taken
  // from it is the same for every list.
  console->move_to_column(80);
  EXPECT_EQ(console->cursor_column(), 1);
  EXPECT_FALSE(console->row_full());
  console->move_to_column(2);
  console->put_number(1);
  console->move_to_column(2);
  console->put_number(2);
  console->move_to_column(2);
  console->put_number(3);
  console->put_text("  # new");
  console->put_number_line(0);
  // The moves to column 2 leave no bytes, so the counts simply run on; the two blanks between them
  // are the end of one item and the start of the next.
  EXPECT_EQ(console.output(), "Processing BBS list FOO.LST 1  2  3   # new 0 \r\n");
}

TEST(ConsoleStreamTest, MoveToColumnOutsideTheRowFailsWith5) {
  StreamConsole console;
  // The range 1 to 80 is enforced even though a valid move has no effect in stream mode.
  for (int column : {0, 81, -1, 32767}) {
    SCOPED_TRACE(column);
    try {
      console->move_to_column(column);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kIllegalFunctionCall);
    }
    EXPECT_EQ(console->cursor_column(), 1);
  }
}

TEST(ConsoleStreamTest, AskReply) {
  struct Case {
    std::string typed;
    std::string reply;
    std::string shown;  // what follows the question in the stream
  };
  const std::string redo = "\r\n\r\nRedo from start\r\nQ? ";
  // Quotes keep blanks and commas, and the closing one may be missing. A comma outside quotes, or
  // text after the closing quote, asks again. Bytes 1 and 27 are dropped from reply and echo,
  // while 127 is kept. What is typed after the line end is not echoed.
  const std::vector<Case> cases = {
      {"a\r", "a", "a\r\n"},
      {"  a  \r", "a", "  a  \r\n"},
      {"\r", "", "\r\n"},
      {"   \r", "", "   \r\n"},
      {"\"A\"\r", "A", "\"A\"\r\n"},
      {"\"A\r", "A", "\"A\r\n"},
      {"\" A, \"\r", " A, ", "\" A, \"\r\n"},
      {"  \"A\"  \r", "A", "  \"A\"  \r\n"},
      {"a\"b\r", "a\"b", "a\"b\r\n"},
      {"a\n", "a", "a\r\n"},
      {"a\r\n", "a", "a\r\n"},
      {"\n", "", "\r\n"},
      {"a,b\r\nc\r\n", "c", "a,b" + redo + "c\r\n"},  // CR LF is one end
      {"a,b\nc\n", "c", "a,b" + redo + "c\r\n"},
      {"a,b\n\nc\n", "", "a,b" + redo + "\r\n"},  // LF LF: an empty reply
      {"a\x01\x1b\x7f\r", "a\x7f", "a\x7f\r\n"},
      {"\"A\"b\rx\r", "x", "\"A\"b" + redo + "x\r\n"},
      {"a,b\rc\r", "c", "a,b" + redo + "c\r\n"},
      {",\r\r", "", "," + redo + "\r\n"},
      {"a\rrest", "a", "a\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.typed));
    StreamConsole console(c.typed);
    EXPECT_EQ(console->ask_reply("Q"), c.reply);
    EXPECT_EQ(console.output(), "Q? " + c.shown);
  }
}

TEST(ConsoleStreamTest, ReplyIsAtMost255Characters) {
  // The 45 characters over the limit appear neither in the reply nor in the echo, and the CR after
  // them still ends the reply.
  StreamConsole console(std::string(300, 'x') + "\r");
  EXPECT_EQ(console->ask_reply("Q"), std::string(255, 'x'));
  EXPECT_EQ(console.output(), "Q? " + std::string(255, 'x') + "\r\n");
}

TEST(ConsoleStreamTest, InputEndingBeforeTheLineEndFailsWith62) {
  for (std::string typed : {"", "abc", "a\x01"}) {
    SCOPED_TRACE(::testing::PrintToString(typed));
    StreamConsole console(typed);
    try {
      console->ask_reply("Q");
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kInputPastEndOfFile);
    }
    // What was typed before the end has already been echoed. Byte 1 is not, so the expected text
    // is cut there; where it is absent, find() gives npos and substr() keeps the whole string.
    EXPECT_EQ(console.output(), "Q? " + typed.substr(0, typed.find('\x01')));
  }
}

TEST(ConsoleStreamTest, LargeOutputKeepsEveryByteInOrder) {
  StreamConsole console;
  std::string items;
  for (int i = 1; i <= 30000; ++i) {
    console->move_to_column(2);
    console->put_number(static_cast<std::int16_t>(i));
    items += " " + std::to_string(i) + " ";
  }
  std::string written = console.output();
  // The items alone make 205,894 bytes, so the 64 KiB buffer fills and is written out several
  // times on the way.
  ASSERT_GT(written.size(), 2 * 64 * 1024u);
  // Where the line ends fall is left out of this comparison; the items contain neither byte, so
  // removing both leaves just the items.
  std::erase(written, '\r');
  std::erase(written, '\n');
  EXPECT_EQ(written, items);
}

// A pass's counter writes what moving to its column and putting each count
// would: the same fit rule and line ends, counting on past 32767, across
// buffer ends.
TEST(ConsoleStreamTest, LineCounterWritesWhatPutNumberWould) {
  struct Case {
    std::string before;
    int column;
    int lines;
    int shown_every;  // lines counted between shows, at times in one call
  };
  // The edges covered include a pass without lines, which writes nothing; 77 characters before the
  // counter, where " 1 " exactly fills columns 78 to 80; and 100 characters, where the first count
  // already needs a new line.
  const Case cases[] = {
      {"", 2, 0, 1000},
      {"", 2, 1, 1000},
      {"Processing BBS list A", 23, 100, 1000},
      {"x", 80, 12, 1000},
      {std::string(77, 'x'), 79, 40000, 1000},
      {"", 1, 70000, 1000},
      {"Processing master list UPLOADS.DIR", 36, 33000, 1000},
      {"Processing BBS list B", 23, 120000, 997},
      {"Processing BBS list C", 23, 5000, 13},
      {std::string(100, 'y'), 2, 3000, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.before.size() << " " << c.column << " " << c.lines << " " << c.shown_every);
    StreamConsole counted;
    StreamConsole expected;
    counted->put_text(c.before);
    expected->put_text(c.before);
    {
      LineCounter counter = counted->line_counter(c.column);
      // Runs of a few sizes about shown_every, counted line by line or at
      // once, so that shows start anywhere in a decade.
      int line = 0;
      for (int runs = 0; line < c.lines; ++runs) {
        const int run = std::min(c.lines - line, std::max(1, c.shown_every - runs % 3));
        if (runs % 2 == 0) {
          counter.count_lines(run);
        } else {
          for (int i = 0; i < run; ++i) counter.count_line();
        }
        for (int i = 0; i < run; ++i) {
          expected->move_to_column(c.column);
          // `line` advances only here, so the loop over runs depends on this side being written
          // too.
          expected->put_number(++line);
        }
        // The last run is not shown here, which leaves it to the counter's destructor. The block
        // around the counter makes that happen before "end" is put.
        if (line < c.lines) counter.show();
      }
    }
    counted->put_line("end");
    expected->put_line("end");
    ASSERT_EQ(counted.output(), expected.output());
  }
}

// Quiet, only a pass's row changes: its items are not wrapped, its counter
// writes the last count alone, and the fit rule holds again after its end.
TEST(ConsoleStreamTest, QuietPassRowIsUnwrappedWithItsLastCount) {
  // 70 characters and the 11 of "0123456789A" make 81, one too many for the row, so a line end
  // between them tells whether the fit rule is in force.
  const std::string name(70, 'x');
  StreamConsole console;
  console->set_quiet(true);
  console->put_text(name);
  console->put_line("0123456789A");
  console->start_pass_row();
  console->put_text(name);
  {
    LineCounter counter = console->line_counter(2);
    counter.count_lines(40000);
    // Even a read that may wait brings out no count here: the counter returns early, and 40001
    // appears only when it is destroyed.
    counter.flush_before_read(true);
    counter.count_line();
  }
  console->put_text("  # new");
  console->put_number_line(12);
  console->start_pass_row();
  // The counter that follows counts no line and so adds not even its blank. The 70 characters and
  // the 21 of the message then pass column 80 unwrapped, and put_line() ends the pass's row.
  console->put_text(name);
  { LineCounter counter = console->line_counter(2); }
  console->put_line(" not found - skipping");
  console->put_text(name);
  console->put_line("0123456789A");
  EXPECT_EQ(console.output(), name + "\r\n0123456789A\r\n" + name + "  40001   # new 12 \r\n" +
                                  name + " not found - skipping\r\n" + name +
                                  "\r\n0123456789A\r\n");
}

TEST(ConsoleStreamTest, LineCounterColumnOutsideTheRowFailsWith5) {
  StreamConsole console;
  for (int column : {0, 81}) {
    try {
      // LineCounter relies on its caller for the column's range, so the refusal has to come from
      // the console before a counter exists.
      console->line_counter(column);
      ADD_FAILURE() << column;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::kIllegalFunctionCall);
    }
  }
}

TEST(ConsoleStreamTest, WriteRawFollowsPendingOutput) {
  StreamConsole console;
  console->put_text("ab");
  // Raw bytes bypass the buffer, so pending text must be flushed first or "ab" would land after
  // them.
  console->write_raw("\r\nOverflow\r\n");
  console->put_text("c");
  EXPECT_EQ(console.output(), "ab\r\nOverflow\r\nc");
}

TEST(ConsoleStreamTest, BreakTextAndKeyPromptWithoutFitRule) {
  StreamConsole console;
  console->put_text(std::string(78, 'a'));
  // Seven characters after column 78 would pass the row's end, yet no line end may come before
  // them.
  console->put_break();
  console->key_prompt();
  console->restore();
  // The second call must leave the bytes unchanged; a restore that wrote something again would
  // show in the comparison.
  console->restore();
  EXPECT_EQ(console.output(),
            std::string(78, 'a') + "*Break*\r\nHit any key to return to system\r\n");
}

// A termination signal while the reply is read takes the break path, with
// the signal's status and no key prompt. The signal's flag cannot be
// cleared, so this runs in a child process.
TEST(ConsoleStreamDeathTest, SignalWhileReadingTakesTheBreakPath) {
  // The directory belongs to the parent process, which reads the file after the child has ended.
  ScopedTempDir directory;
  const std::string path = directory.file("out");
  EXPECT_EXIT(
      {
        int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) _exit(1);
        if (write(pipe_fds[1], "ab", 2) != 2) _exit(1);
        install_interrupt_handlers();
        auto console = Console::open(pipe_fds[0], out);
        // Without SA_RESTART, like the console's own handlers.
        struct sigaction alarm_action {};
        alarm_action.sa_handler = [](int) { std::raise(SIGTERM); };
        sigaction(SIGALRM, &alarm_action, nullptr);
        alarm(1);
        try {
          // The pipe holds "ab" without a line end and its write end stays open, so the read waits
          // instead of meeting the end of input. After a second the alarm's handler raises
          // SIGTERM, which interrupts that wait.
          console->ask_reply("Q");
        } catch (const RunEnded& ended) {
          if (ended.show_break) console->put_break();
          console->restore();
          // The expected status is 143, 128 plus SIGTERM's 15; a wrongly requested key prompt
          // would make it 144. _exit() runs no destructors, so the output must have reached the
          // file by the end of restore().
          _exit(static_cast<int>(ended.status) + (ended.key_prompt ? 1 : 0));
        }
        _exit(2);
      },
      ::testing::ExitedWithCode(143), "");
  EXPECT_EQ(testing::read_file(path), "Q? ab*Break*");
}

}  // namespace
}  // namespace novrak
