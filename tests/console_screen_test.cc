// The console in screen mode, in a real 80 x 25 terminal: the console driver
// runs inside tmux, keys are typed with send-keys, the screen is read back.
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace novrak {
namespace {

using testing::TmuxSession;
using Rows = std::vector<std::string>;

// Wraps the text in single quotes for the shell. A quote inside closes the quoted part, adds an
// escaped quote and opens a new part, so it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The driver's command line for `steps`.
std::string driver(const std::vector<std::string>& steps) {
  std::string command = NOVRAK_CONSOLE_DRIVER;
  for (const auto& step : steps) command += " " + shell_quoted(step);
  return command;
}

std::string repeated(int count, char c) { return std::string(static_cast<std::size_t>(count), c); }

class ConsoleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp() keeps the test body from running, so no test starts a session without
    // tmux.
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }

  // The key prompt discards the keys typed during its pause, which the screen
  // does not show: press `key` until `done` holds.
  static bool press_until(TmuxSession& session, const std::string& key,
                          const std::function<bool()>& done) {
    // The key is pressed before `done` is looked at, so at least one press is sent. `done` should
    // therefore watch for an effect of the key, such as the exit status, and the key must do no
    // harm when pressed again.
    for (int attempt = 0; attempt < 30; ++attempt) {
      session.press(key);
      if (session.wait_for([&](const Rows&) { return done(); }, 1)) return true;
    }
    return false;
  }

  // Waits until the rows from `first_row` on are `expected`.
  static bool rows_are(TmuxSession& session, int first_row, const Rows& expected) {
    // `first_row` counts from 1 and the vector from 0. Rows after the expected ones are not
    // compared, so a test that cares about the next row being empty ends its list with "".
    return session.wait_for([&](const Rows& screen) {
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::size_t row = first_row - 1 + i;
        if (row >= screen.size() || screen[row] != expected[i]) return false;
      }
      return true;
    });
  }
};

TEST_F(ConsoleScreenTest, LayoutFitRuleWrappingAndGlyphs) {
  // The numbers in the step comments are the screen rows that the steps fill, and they match the
  // order of `expected` below.
  TmuxSession session(driver({
      "fill=80:a",
      "end",        // 1: a full row, no empty row after
      "fill=81:b",  // 2-3: the 81st in column 1
      "end",
      "fill=80:c",
      "column=2",
      "text=ZZ",
      "end",  // 4: wrap-pending, back to column 2
      "fill=59:d",
      "fill=30:e",
      "end",  // 5-6: a line end first
      "fill=50:f",
      "fill=30:g",
      "end",  // 7: stays on the row
      "fill=9:h",
      "fill=100:i",
      "end",  // 8-10: line end, then 80 + 20
      "column=76",
      "number=12345",
      "column=76",
      "number=123",
      "end",  // 11-12
      "text=A\\x09B\\x1b[2J\\x01\\x7f\\xe9\\x07",
      "end",  // 13: control bytes as glyphs
      "line=",
      "line=x",  // 14-15
      "text=Count",
      "counter=7:40000",  // 16: the counter's last value
      "ask=Done",
  }));
  // Row 4 shows ZZ written over columns 2 and 3 of the full row. 59 + 30 = 89 is over 80 and
  // breaks the line, while 50 + 30 = 80 still fits. Row 11 stays empty because 12345 with a blank
  // on each side takes 7 columns and only 5 are left from column 76; 123 takes 5 and fits. In row
  // 13 the tab leads to column 9, and byte 07 leaves no glyph. The counter's 40000 wraps to 40000
  // - 65536 = -25536.
  const Rows expected = {
      repeated(80, 'a'),
      repeated(80, 'b'),
      "b",
      "cZZ" + repeated(77, 'c'),
      repeated(59, 'd'),
      repeated(30, 'e'),
      repeated(50, 'f') + repeated(30, 'g'),
      repeated(9, 'h'),
      repeated(80, 'i'),
      repeated(20, 'i'),
      "",
      " 12345" + repeated(69, ' ') + " 123",
      "A       B\u2190[2J\u263a\u2302\u0398",
      "",
      "x",
      "Count -25536 Done?",
  };
  ASSERT_TRUE(rows_are(session, 1, expected)) << session.dump();
  // Row 16, column 20: the counter fills columns 7 to 13 with its closing blank, Done? columns 14
  // to 18, and one blank follows the question mark.
  EXPECT_EQ(session.cursor(), std::make_pair(16, 20));
  session.type("ok");
  session.press("Enter");
  ASSERT_TRUE(session.wait_for_exit()) << session.dump();
  EXPECT_EQ(session.exit_status(), 0);
  EXPECT_TRUE(rows_are(session, 16, {"Count -25536 Done? ok", "[ok]", " 2", ""})) << session.dump();
}

TEST_F(ConsoleScreenTest, StartOnTheLastRowScrollsRowsAboveIt) {
  std::vector<std::string> steps;
  for (int i = 1; i <= 30; ++i) steps.push_back("line=L" + std::to_string(i));
  steps.push_back("fill=100:w");
  steps.push_back("ask=Q");
  // The printf puts BOTTOM on row 25 and returns the cursor to its start before the driver takes
  // over. The steps are quoted twice, once by driver() for the inner shell and once here for the
  // command given to sh -c.
  TmuxSession session("sh -c " +
                      shell_quoted("printf '\\033[25;1HBOTTOM\\033[25;1H'; exec " + driver(steps)));
  Rows expected;
  // The 30 lines, the two rows of w and the question need 30 + 2 = 32 rows, since the question
  // shares the last one. Only the 24 rows above BOTTOM scroll, so L1 to L8 are gone and L9 is on
  // top.
  for (int i = 9; i <= 30; ++i) expected.push_back("L" + std::to_string(i));
  expected.push_back(repeated(80, 'w'));
  expected.push_back(repeated(20, 'w') + "Q?");
  expected.push_back("BOTTOM");
  ASSERT_TRUE(rows_are(session, 1, expected)) << session.dump();
  session.type("y");
  session.press("Enter");
  ASSERT_TRUE(session.wait_for_exit()) << session.dump();
  // The line end after the reply and the two lines that follow scroll the question up by three
  // rows, from 24 to 21, and BOTTOM still holds its row.
  EXPECT_TRUE(rows_are(session, 21, {repeated(20, 'w') + "Q? y", "[y]", " 1", "", "BOTTOM"}))
      << session.dump();
}

TEST_F(ConsoleScreenTest, ReplyEditorKeys) {
  TmuxSession session(driver({"ask=Name", "ask=Again"}));
  ASSERT_TRUE(session.wait_for_text("Name?")) << session.dump();
  // The keys build the reply step by step: hello, hel, help, heXlp, <heXlp, <heXlp>. The last Left
  // and Delete then take the > away again, which leaves 6 characters.
  session.type("hello");
  session.press("BSpace", 2);
  session.type("p");
  session.press("Left", 2);
  session.type("X");
  session.press("Home");
  session.type("<");
  session.press("End");
  session.type(">");
  session.press("Left");
  session.press("DC");  // Delete
  ASSERT_TRUE(rows_are(session, 1, {"Name? <heXlp"})) << session.dump();
  session.press("Left", 3);
  session.press("Enter");  // wherever the cursor stands
  ASSERT_TRUE(rows_are(session, 1, {"Name? <heXlp", "[<heXlp]", " 6", "Again?"})) << session.dump();

  // A comma outside quotes makes the reply invalid, so the question is asked again on a new row.
  session.type("a,b");
  session.press("Enter");
  ASSERT_TRUE(rows_are(session, 4, {"Again? a,b", "", "Redo from start", "Again?"}))
      << session.dump();
  // Blanks outside the quotes and the quotes themselves are dropped, but the blank inside stays:
  // the reply is " quoted" with 7 characters.
  session.type("  \" quoted\"  ");
  session.press("Enter");
  ASSERT_TRUE(session.wait_for_exit()) << session.dump();
  EXPECT_TRUE(rows_are(session, 7,
                       {"Again? "
                        "  \" quoted\"",
                        "[ quoted]", " 7"}))
      << session.dump();
}

TEST_F(ConsoleScreenTest, ReplyOf255CharactersWrapsAndShrinks) {
  TmuxSession session(driver({"ask=Long"}));
  ASSERT_TRUE(session.wait_for_text("Long?")) << session.dump();
  // Of the 300 characters typed, 255 are kept. The question takes 6 columns of the first row, so
  // the reply is spread as 74 + 80 + 80 + 21 = 255.
  session.type(repeated(300, 'x'));
  ASSERT_TRUE(rows_are(
      session, 1,
      {"Long? " + repeated(74, 'x'), repeated(80, 'x'), repeated(80, 'x'), repeated(21, 'x'), ""}))
      << session.dump();
  // 255 - 30 = 225 characters remain, spread as 74 + 80 + 71, and the fourth row has to be
  // cleared.
  session.press("BSpace", 30);
  ASSERT_TRUE(rows_are(session, 1,
                       {"Long? " + repeated(74, 'x'), repeated(80, 'x'), repeated(71, 'x'), ""}))
      << session.dump();
  session.press("Enter");
  ASSERT_TRUE(session.wait_for_exit()) << session.dump();
  EXPECT_TRUE(session.wait_for_text(" 225")) << session.dump();
}

TEST_F(ConsoleScreenTest, CtrlCAtTheQuestionTakesTheBreakPath) {
  TmuxSession session(driver({"line=Start", "ask=A to abort, anything else runs"}));
  ASSERT_TRUE(session.wait_for_text("runs?")) << session.dump();
  session.type("abc");
  session.press("C-c");
  ASSERT_TRUE(rows_are(
      session, 1,
      {"Start", "A to abort, anything else runs? abc*Break*", "Hit any key to return to system"}))
      << session.dump();
  // No exit status yet shows that the driver is still waiting at the key prompt and did not end at
  // Ctrl-C itself.
  EXPECT_FALSE(session.exit_status());
  ASSERT_TRUE(press_until(session, "k", [&] { return session.exit_status().has_value(); }))
      << session.dump();
  // 130 is the shell convention of 128 plus the signal number, here 2 for SIGINT.
  EXPECT_EQ(session.exit_status(), 130);
  EXPECT_TRUE(rows_are(session, 3, {"Hit any key to return to system", ""})) << session.dump();
}

TEST_F(ConsoleScreenTest, FailureReportThenKeyPrompt) {
  // Column 81 is outside the 80 columns, so the step raises a failure that main() of the driver
  // reports before it shows the key prompt.
  TmuxSession session(driver({"text=Processing", "column=81"}));
  ASSERT_TRUE(session.wait_for([](const Rows& rows) {
    return rows.size() > 2 && rows[0] == "Processing" &&
           rows[1].starts_with("Illegal function call in line 0 of module NOVRAK   at address ") &&
           rows[2].empty() && rows[3] == "Hit any key to return to system";
  })) << session.dump();
  ASSERT_TRUE(press_until(session, "Enter", [&] { return session.exit_status().has_value(); }))
      << session.dump();
  EXPECT_EQ(session.exit_status(), 1);
}

// After the break path the shell's terminal works as before: typing echoes,
// and the whole screen scrolls.
TEST_F(ConsoleScreenTest, TerminalIsUsableAfterwards) {
  // The fixed PS1 and the empty ENV file keep the prompt at "$ ", whatever the user's own shell
  // settings are.
  TmuxSession session("PS1='$ ' ENV=/dev/null sh -i");
  ASSERT_TRUE(session.wait_for_text("$")) << session.dump();
  session.type(driver({"line=Start", "ask=Q"}));
  session.press("Enter");
  ASSERT_TRUE(session.wait_for_text("Q?")) << session.dump();
  session.press("C-c");
  ASSERT_TRUE(session.wait_for_text("Hit any key to return to system")) << session.dump();
  // Row 5 comes after the command line, Start, the question with *Break* and the key prompt, which
  // take one row each.
  ASSERT_TRUE(press_until(session, "Enter", [&] { return session.row(5).starts_with("$"); }))
      << session.dump();
  session.type("echo status=$?");
  session.press("Enter");
  // The typed command holds status=$? and not status=130, so this text can only come from the
  // output of echo.
  ASSERT_TRUE(session.wait_for_text("status=130")) << session.dump();
  EXPECT_TRUE(session.wait_for_text("$ echo status=$?")) << session.dump();

  session.type("typed-text");
  ASSERT_TRUE(session.wait_for_text("$ typed-text")) << session.dump();
  // Ctrl-U erases typed-text from the shell's input line, so that the next command stands alone.
  session.press("C-u");
  session.type("seq 1 40");
  session.press("Enter");
  // 40 numbers do not fit on 25 rows, so the last two and the new prompt reach the bottom only if
  // the whole screen scrolls.
  EXPECT_TRUE(rows_are(session, 23, {"39", "40", "$"})) << session.dump();
}

TEST_F(ConsoleScreenTest, StreamOutputShowsTheTypingOnTheTerminal) {
  testing::ScopedTempDir directory;
  const std::string output = directory.file("out");
  // Only standard output goes to the file; the keyboard is still the terminal, which is where the
  // typing has to show.
  TmuxSession session("sh -c " +
                      shell_quoted(driver({"line=Start", "ask=Q"}) + " > " + shell_quoted(output)));
  // The question goes to the file once the keyboard is ready for the reply.
  ASSERT_TRUE(session.wait_for([&](const Rows&) {
    return testing::read_file(output).value_or("").ends_with("Q? ");
  })) << session.dump();
  session.type("a,b");
  session.press("Enter");
  ASSERT_TRUE(rows_are(session, 1, {"a,b", ""})) << session.dump();
  session.type("yes");
  ASSERT_TRUE(rows_are(session, 1, {"a,b", "yes"})) << session.dump();
  session.press("Enter");
  ASSERT_TRUE(session.wait_for_exit()) << session.dump();
  EXPECT_EQ(session.exit_status(), 0);
  // The file receives both replies along with the questions, and its lines end in CR LF. The
  // number keeps the blank behind it.
  EXPECT_EQ(testing::read_file(output),
            "Start\r\nQ? a,b\r\n\r\nRedo from start\r\nQ? yes\r\n[yes]\r\n 3 \r\n");
}

}  // namespace
}  // namespace novrak
