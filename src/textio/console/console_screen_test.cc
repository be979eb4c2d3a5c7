/*
 * Drives a Screen over a pipe and checks it from two sides: the cursor model through row(),
 * screen_column() and scroll_count(), and the bytes that reach the pipe. Cursor tests call the
 * screen and read the model at once, while byte tests drain the pipe before and after the drawing,
 * so that they see only what that drawing sent. With 25 rows and the last one kept, the text area
 * ends at row 24, and column 81 stands for wrap-pending.
 */
#include "textio/console/console_screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "textio/console/terminal.h"

namespace novrak {
namespace {

// A screen of 80 x 25 on a terminal that never answers the cursor query, so
// it starts on the last row. What is sent goes to a pipe.
class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    EXPECT_EQ(pipe(pipe_fds_), 0);
    // Lets sent() read until the pipe is empty: with nothing left, read() returns -1 instead of
    // blocking.
    fcntl(pipe_fds_[0], F_SETFL, O_NONBLOCK);
    // Nobody reads while a test draws, so the pipe must hold all that is sent in between, or the
    // write would block for good.
    fcntl(pipe_fds_[1], F_SETPIPE_SZ, 1 << 20);
    terminal_ = std::make_unique<Terminal>(pipe_fds_[1], -1);
    screen_ = std::make_unique<Screen>(*terminal_, 80, 25, /*keep_last_row=*/true, utf8_);
    screen_->start();
  }
  ~ScreenTest() override {
    close(pipe_fds_[0]);
    close(pipe_fds_[1]);
  }

  // Returns the bytes sent since the last call and removes them from the pipe, so a call whose
  // result is ignored discards earlier output.
  std::string sent() {
    screen_->sync();
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds_[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    return bytes;
  }

  void expect_cursor(int row, int column) {
    EXPECT_EQ(screen_->row(), row);
    EXPECT_EQ(screen_->screen_column(), column);
  }

  const bool utf8_ = true;
  int pipe_fds_[2];
  std::unique_ptr<Terminal> terminal_;
  // Holds a reference to the terminal; declared after it, so it is destroyed first.
  std::unique_ptr<Screen> screen_;
};

TEST_F(ScreenTest, StartOnTheLastRowScrollsOnceBeforeTheFirstDrawing) {
  expect_cursor(24, 1);
  EXPECT_EQ(screen_->scroll_count(), 0);
  // An empty text is no drawing, so the scroll held back since start() stays pending.
  screen_->draw("");
  EXPECT_EQ(screen_->scroll_count(), 0);
  screen_->draw("x");
  EXPECT_EQ(screen_->scroll_count(), 1);
  expect_cursor(24, 2);
  // The cursor is on the bottom row, so the line end scrolls a second time and the row stays 24.
  screen_->end_line();
  EXPECT_EQ(screen_->scroll_count(), 2);
  expect_cursor(24, 1);
}

TEST_F(ScreenTest, WrapPending) {
  screen_->set_cursor(1, 1);
  screen_->draw(std::string(79, 'a'));
  expect_cursor(1, 80);
  screen_->draw("a");
  expect_cursor(1, 81);
  // From wrap-pending a line end goes down one row, not two.
  screen_->end_line();
  expect_cursor(2, 1);

  // From row 2, 80 characters fill the row and the 81st wraps to row 3, column 1, which leaves
  // column 2.
  screen_->draw(std::string(81, 'b'));
  expect_cursor(3, 2);

  screen_->end_line();
  screen_->draw(std::string(80, 'c'));
  expect_cursor(4, 81);
  // Leaving column 81 cancels the pending wrap, so "dd" is drawn on row 4.
  screen_->move_to_column(2);
  expect_cursor(4, 2);
  screen_->draw("dd");
  expect_cursor(4, 4);
}

TEST_F(ScreenTest, ControlCodes) {
  struct Case {
    const char* name;
    int row, column;  // before
    std::string characters;
    int expected_row, expected_column;
    long scrolls = 0;
  };
  // Tab stops are columns 1, 9, 17 and so on; a tab at column 81 wraps first and then moves from
  // column 1 to 9. The last case gives its length because it begins with byte 0; its nine glyphs
  // take column 10 to 19.
  const std::vector<Case> cases = {
      {"bell", 5, 10, "\x07", 5, 10},
      {"tab", 5, 10, "\t", 5, 17},
      {"tab on a stop", 5, 9, "\t", 5, 17},
      {"tab at column 1", 5, 1, "\t", 5, 9},
      {"tab when wrap-pending", 5, 81, "\t", 6, 9},
      {"line feed", 5, 10, "\n", 6, 1},
      {"carriage return", 5, 10, "\r", 6, 1},
      {"line end on the bottom row", 24, 10, "\r", 24, 1, 1},
      {"home", 5, 10, "\x0b", 1, 1},
      {"clear", 5, 10, "\x0c", 1, 1},
      {"right", 5, 10, "\x1c", 5, 11},
      {"right from the last column", 5, 80, "\x1c", 6, 1},
      {"right at the bottom right", 24, 80, "\x1c", 24, 80},
      {"left", 5, 10, "\x1d", 5, 9},
      {"left from column 1", 5, 1, "\x1d", 4, 80},
      {"left at the top left", 1, 1, "\x1d", 1, 1},
      {"up", 5, 10, "\x1e", 4, 10},
      {"up on row 1", 1, 10, "\x1e", 1, 10},
      {"down", 5, 10, "\x1f", 6, 10},
      {"down on the bottom row", 24, 10, "\x1f", 24, 10},
      {"glyphs advance one column each", 5, 10,
       std::string("\x00\x01\x06\x08\x0e\x1b\x7f\x80\xff", 9), 5, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen_->set_cursor(c.row, c.column);
    // Read after set_cursor(), which in the first case also does the scroll held back since
    // start().
    const long scrolls = screen_->scroll_count();
    screen_->draw(c.characters);
    expect_cursor(c.expected_row, c.expected_column);
    EXPECT_EQ(screen_->scroll_count() - scrolls, c.scrolls);
  }
}

// Nothing a text holds may act on the terminal: all that is sent are the
// screen's own sequences (ESC [ digits ; digits and a final letter), the
// line feed that scrolls, the bell, and glyphs as UTF-8 without C1 codes.
void expect_only_own_sequences(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b) {
      // A failed ASSERT leaves only this function; the calling test goes on.
      ASSERT_LT(i + 1, bytes.size());
      ASSERT_EQ(bytes[i + 1], '[') << "at " << i;
      std::size_t j = i + 2;
      while (j < bytes.size() &&
             (isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) {
        ++j;
      }
      ASSERT_LT(j, bytes.size());
      EXPECT_NE(std::string("HrK").find(bytes[j]), std::string::npos) << "at " << i;
      i = j;
    } else if (c >= 0x80) {
      const int length = c >= 0xE0 ? 3 : 2;
      // Leaves out stray continuation bytes, the overlong leads C0 and C1, and four-byte forms.
      ASSERT_TRUE(c >= 0xC2 && c < 0xF0) << "lead byte " << int{c} << " at " << i;
      ASSERT_LE(i + length, bytes.size());
      // Keeps the lead byte's payload, 4 bits of three-byte forms and 5 of two-byte ones: E2 98 BA
      // gives 2, then 98, then 263A in hex.
      char32_t code_point = c & (length == 3 ? 0x0F : 0x1F);
      for (int k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
        ASSERT_EQ(next & 0xC0, 0x80) << "at " << i + k;
        code_point = (code_point << 6) | (next & 0x3F);
      }
      // C2 80 to C2 9F are well-formed UTF-8 but decode to C1 control codes.
      EXPECT_GE(code_point, 0xA0u) << "at " << i;
      i += length - 1;
    } else {
      EXPECT_TRUE(c >= 32 || c == '\n' || c == '\a') << "byte " << int{c} << " at " << i;
    }
  }
}

TEST_F(ScreenTest, EveryByteOfATextIsDrawnNeverSent) {
  std::string every_byte;
  for (int c = 0; c < 256; ++c) every_byte += static_cast<char>(c);
  // Discards the sequences of start().
  sent();
  screen_->draw(every_byte);
  const std::string bytes = sent();
  expect_only_own_sequences(bytes);
  EXPECT_NE(bytes.find("\u263a"), std::string::npos);  // the glyph of 1
  EXPECT_NE(bytes.find("\u2190"), std::string::npos);  // the glyph of 27, ESC
}

TEST(ScreenAsciiTest, WithoutUtf8GlyphsShowAsQuestionMarks) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  Terminal terminal(fds[1], -1);
  Screen screen(terminal, 80, 25, true, /*utf8=*/false);
  screen.start();
  screen.draw(std::string("a\x01\x1b\x9b\xff", 5));
  screen.sync();
  char buffer[4096];
  const ssize_t n = read(fds[0], buffer, sizeof buffer);
  const std::string bytes(buffer, n > 0 ? n : 0);
  for (char c : bytes) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  // One question mark for each of the four bytes after the letter, so columns stay the same as
  // with glyphs.
  EXPECT_NE(bytes.find("a????"), std::string::npos);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(ScreenTest, CounterIsSentThrottledButEndsInItsFinalState) {
  screen_->set_cursor(1, 1);
  sent();
  for (int i = 1; i <= 200000; ++i) {
    screen_->move_to_column(70);
    screen_->draw(std::to_string(i));
  }
  // The digits of all the numbers alone come to 1,088,895 bytes, so the limit below can hold only
  // if most changes are never sent.
  const std::string bytes = sent();
  // Far fewer redraws than changes, and the last one shows the last number.
  EXPECT_LT(bytes.size(), 200000u);
  EXPECT_NE(bytes.rfind("200000"), std::string::npos);
  // The cursor sequence is 7 bytes long, so the final number must directly follow the last move to
  // column 70.
  EXPECT_EQ(bytes.rfind("200000"), bytes.rfind("\x1b[1;70H") + 7);
}

}  // namespace
}  // namespace novrak
