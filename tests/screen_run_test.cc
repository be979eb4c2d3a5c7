// Whole runs of the built binary on a real terminal (tmux at 80 x 25): what
// the operator sees, read off the screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "novrak_run.h"
#include "support/tmux_session.h"

namespace novrak::testing {
namespace {

class ScreenRun : public NovrakRun {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }

  // The command line that runs novrak with `arguments` in the run's directory.
  std::string command(const std::string& arguments) const {
    return "cd '" + dir_.path() + "' && clear && '" NOVRAK_BINARY "' " + arguments;
  }

  // Keys typed during the key prompt's pause are discarded: keep typing
  // until the program has ended.
  static bool type_until_exit(TmuxSession& session) {
    for (int attempt = 0; attempt < 30; ++attempt) {
      session.type("x");
      if (session.wait_for_exit(1)) return true;
    }
    return false;
  }

  static bool has_row(const std::vector<std::string>& screen, const std::string& row) {
    return std::find(screen.begin(), screen.end(), row) != screen.end();
  }

  // True when the row `first` is followed, within `within` rows, by the row
  // `then`.
  static bool has_row_after(const std::vector<std::string>& screen, const std::string& first,
                            const std::string& then, int within = 1) {
    for (auto row = std::find(screen.begin(), screen.end(), first); row != screen.end();
         row = std::find(row + 1, screen.end(), first)) {
      const auto last = screen.end() - row > within ? row + within + 1 : screen.end();
      if (std::find(row + 1, last, then) != last) return true;
    }
    return false;
  }

  // An interactive bash in the run's directory, prompt "$ ", as a SysOp uses
  // job control from.
  std::string bash_command() const {
    return "cd '" + dir_.path() + "' && PS1='$ ' exec /bin/bash --norc --noprofile -i";
  }

  // At the shell's prompt, clears the screen and runs novrak with `arguments`.
  static void run_from_prompt(TmuxSession& session, const std::string& arguments) {
    ASSERT_TRUE(session.wait_for_text("$")) << session.dump();
    session.type("clear; '" NOVRAK_BINARY "' " + arguments);
    session.press("Enter");
  }

  // Answers "a" at the question: the run is aborted, and the shell's status
  // is 0.
  void expect_abort_answer(TmuxSession& session) const {
    session.type("a");
    session.press("Enter");
    session.type("echo status $?");
    session.press("Enter");
    EXPECT_TRUE(session.wait_for_text("status 0")) << session.dump();
    EXPECT_TRUE(has_row(session.last_screen(), "A to abort, anything else runs? a"))
        << session.dump();
    EXPECT_FALSE(file_exists(path("NEWFILES.DIR")));
  }
};

// A BBS list that is a FIFO, held open for reading and writing so that the
// test never blocks on it: the run reads what send() gives and waits for
// more until close().
class PipeList {
 public:
  explicit PipeList(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) == 0) fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  ~PipeList() { close(); }
  PipeList(const PipeList&) = delete;
  PipeList& operator=(const PipeList&) = delete;

  bool ready() const { return fd_ >= 0; }
  bool send(const std::string& line) const {
    return write(fd_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

TEST_F(ScreenRun, CounterIsRewrittenInPlace) {
  put("NOVRAK.CFG", "/ADDLIST=FOO.LST\n");
  put("UPLOADS.DIR", "");
  std::string list;
  for (int i = 0; i < 1229; ++i) list += " description line\n";
  for (int i = 0; i < 5; ++i) list += "NEW" + std::to_string(i) + ".ZIP\n";
  put("FOO.LST", list);
  TmuxSession session(command("/B"));
  ASSERT_TRUE(session.wait_for_exit()) << session.dump();
  EXPECT_TRUE(has_row(session.last_screen(), "Processing BBS list FOO.LST  1234   # new 5"))
      << session.dump();
  EXPECT_EQ(session.exit_status(), 0);
}

// Past 32,767 lines the count goes on from -32768; the row shows the last
// count only, however the counts between reached the screen.
TEST_F(ScreenRun, CounterCountsPast32767InFull) {
  put("NOVRAK.CFG", "/ADDLIST=FOO.LST\n");
  put("UPLOADS.DIR", "");
  std::string list;
  for (int i = 0; i < 55537; ++i) list += "|\n";
  put("FOO.LST", list);
  TmuxSession session(command("/B"));
  ASSERT_TRUE(session.wait_for_exit()) << session.dump();
  EXPECT_TRUE(has_row(session.last_screen(), "Processing BBS list FOO.LST  55537   # new 0"))
      << session.dump();
}

// A path that ends the "Processing BBS list " row in column 79 or 80 leaves
// no room for the counter on that row: it starts in column 2 of the next.
TEST_F(ScreenRun, CounterAfterATextThatFillsTheRowStartsOnTheNextRow) {
  for (const std::string list_name : {"X.LST", "XY.LST"}) {
    SCOPED_TRACE(list_name);
    const std::string path =
        "D1234567\\D2234567\\D3234567\\D4234567\\D5234567\\D6234567\\" + list_name;
    const std::string host_path =
        "D1234567/D2234567/D3234567/D4234567/D5234567/D6234567/" + list_name;
    put("NOVRAK.CFG", "/ADDLIST=" + path + "\n");
    put("UPLOADS.DIR", "");
    put(host_path, "A.ZIP\nB.ZIP\nC.ZIP\n");
    TmuxSession session(command("/B"));
    ASSERT_TRUE(session.wait_for_exit()) << session.dump();
    const auto& screen = session.last_screen();
    const auto row = std::find(screen.begin(), screen.end(), "Processing BBS list " + path);
    ASSERT_NE(row, screen.end()) << session.dump();
    ASSERT_NE(row + 1, screen.end());
    EXPECT_EQ(*(row + 1), "  3   # new 3") << session.dump();
    EXPECT_EQ(session.exit_status(), 0);
    EXPECT_EQ(file("NEWFILES.DIR"), "A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n");
  }
}

TEST_F(ScreenRun, OperatorAbortsAtTheQuestion) {
  put("NOVRAK.CFG", "");
  put("UPLOADS.DIR", "X.ZIP\n");
  TmuxSession session(command(""));
  ASSERT_TRUE(session.wait_for_text("A to abort, anything else runs?")) << session.dump();
  session.type("a");
  session.press("Enter");
  ASSERT_TRUE(session.wait_for_exit()) << session.dump();
  EXPECT_TRUE(has_row(session.last_screen(), "A to abort, anything else runs? a"));
  EXPECT_EQ(session.exit_status(), 0);
  EXPECT_FALSE(file_exists(path("NEWFILES.DIR")));
}

TEST_F(ScreenRun, UnhandledFailureWaitsForAKey) {
  put("NOVRAK.CFG", "/DIRSTARTCOL=32768\n");
  TmuxSession session(command("/B"));
  ASSERT_TRUE(session.wait_for_text("Hit any key to return to system")) << session.dump();
  const auto& screen = session.last_screen();
  EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const std::string& row) {
    return row.starts_with("Overflow in line 0 of module NOVRAK   at address ");
  })) << session.dump();
  EXPECT_FALSE(session.exit_status().has_value());
  ASSERT_TRUE(type_until_exit(session)) << session.dump();
  EXPECT_EQ(session.exit_status(), 1);
}

TEST_F(ScreenRun, CtrlCAtTheQuestionBreaksTheRun) {
  put("NOVRAK.CFG", "");
  put("UPLOADS.DIR", "");
  TmuxSession session(command(""));
  ASSERT_TRUE(session.wait_for_text("A to abort, anything else runs?")) << session.dump();
  session.type("ab");
  session.press("C-c");
  ASSERT_TRUE(session.wait_for_text("Hit any key to return to system")) << session.dump();
  EXPECT_TRUE(has_row(session.last_screen(), "A to abort, anything else runs? ab*Break*"))
      << session.dump();
  ASSERT_TRUE(type_until_exit(session)) << session.dump();
  EXPECT_EQ(session.exit_status(), 130);
  EXPECT_FALSE(file_exists(path("NEWFILES.DIR")));
}

// A master list that arrives slowly through a FIFO, a line every 100 ms:
// while the run waits for each line, the screen already shows the summary,
// "Indexing" and the count so far.
class SlowListRun : public ScreenRun {
 protected:
  // Feeds `lines` into the FIFO `name`, one every `gap`, then closes it.
  void feed(const std::string& name, int lines, std::chrono::milliseconds gap) {
    ASSERT_EQ(mkfifo(path(name).c_str(), 0600), 0);
    writer_ = std::thread([this, name, lines, gap] {
      const int fd = open(path(name).c_str(), O_WRONLY);
      if (fd < 0) return;
      for (int i = 0; i < lines && !stop_; ++i) {
        const std::string line = "F" + std::to_string(i) + ".ZIP\r\n";
        if (write(fd, line.data(), line.size()) < 0) break;
        std::this_thread::sleep_for(gap);
      }
      close(fd);
    });
  }
  void TearDown() override {
    stop_ = true;
    if (writer_.joinable()) writer_.join();
  }

  std::atomic<bool> stop_ = false;
  std::thread writer_;
};

TEST_F(SlowListRun, TheCountShowsWhileTheListArrives) {
  put("NOVRAK.CFG", "");
  feed("UPLOADS.DIR", 60, std::chrono::milliseconds(100));
  TmuxSession session(command("/B"));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const std::vector<std::string> screen = session.screen();
  const auto indexing = std::find_if(screen.begin(), screen.end(), [](const std::string& row) {
    return row.starts_with("Indexing UPLOADS.DIR ");
  });
  ASSERT_NE(indexing, screen.end()) << session.dump();
  EXPECT_TRUE(has_row(screen, "NOVRAK version 1.0"));
  EXPECT_TRUE(has_row(screen, "Writing list of new files to... NEWFILES.DIR"));
  const int count = std::stoi(indexing->substr(std::string("Indexing UPLOADS.DIR ").size()));
  EXPECT_GE(count, 5);
  EXPECT_LE(count, 39);
  stop_ = true;
  ASSERT_TRUE(session.wait_for_exit(10)) << session.dump();
  EXPECT_EQ(session.exit_status(), 0);
}

// Ctrl+C while a list (a pipe that stays silent) is read: "*Break*", and the
// key prompt waits for a key, or ends at once when SIGTERM comes meanwhile.
TEST_F(ScreenRun, CtrlCWhileAListIsReadWaitsAtTheKeyPrompt) {
  for (const bool terminate : {false, true}) {
    SCOPED_TRACE(terminate ? "SIGTERM at the prompt" : "a key at the prompt");
    put("NOVRAK.CFG", "/ADDLIST=PIPE.LST\n/HEADER=Piped\n");
    put("UPLOADS.DIR", "");
    std::filesystem::remove(path("PIPE.LST"));
    ASSERT_EQ(mkfifo(path("PIPE.LST").c_str(), 0600), 0);
    // Opened for reading and writing: a writer that never blocks the test.
    const int list = open(path("PIPE.LST").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(list, 0);
    const std::string line = "A.ZIP\r\n";
    ASSERT_EQ(write(list, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    // As from an interactive shell, novrak runs as a job of its own, which
    // alone gets the terminal's signals; a shell of its own notes its pid.
    TmuxSession session("set -m; cd '" + dir_.path() +
                        "' && clear && sh -c 'echo $$ >pid && exec \"$0\" /B' '" + NOVRAK_BINARY +
                        "'");
    ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  1")) << session.dump();
    session.press("C-c");
    ASSERT_TRUE(session.wait_for_text("Hit any key to return to system")) << session.dump();
    EXPECT_TRUE(has_row(session.last_screen(), "Processing BBS list PIPE.LST  1 *Break*"))
        << session.dump();
    // Well past the prompt's pause, it still waits.
    EXPECT_FALSE(session.wait_for_exit(1.5)) << session.dump();
    if (terminate) {
      kill(std::stoi(file("pid").value_or("0")), SIGTERM);
      EXPECT_TRUE(session.wait_for_exit(3)) << session.dump();
    } else {
      session.type("x");
      EXPECT_TRUE(session.wait_for_exit(3)) << session.dump();
    }
    EXPECT_EQ(session.exit_status(), 130);
    EXPECT_EQ(file("NEWFILES.DIR"), " PIPED\r\nA.ZIP\r\n");
    close(list);
  }
}

// A signal that ends the run with no key prompt after it (a termination
// signal, or Ctrl+C with standard input redirected): "*Break*" ends its row,
// and what the shell writes next starts a row of its own.
TEST_F(ScreenRun, BreakWithoutKeyPromptEndsItsRow) {
  const struct {
    int signal_number;
    const char* input;
    int status;
  } cases[] = {{SIGTERM, "", 143}, {SIGHUP, "", 129}, {SIGINT, "</dev/null", 130}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal_number);
    put("NOVRAK.CFG", "/ADDLIST=PIPE.LST\n");
    put("UPLOADS.DIR", "");
    std::filesystem::remove(path("PIPE.LST"));
    std::filesystem::remove(path("pid"));
    ASSERT_EQ(mkfifo(path("PIPE.LST").c_str(), 0600), 0);
    const int list = open(path("PIPE.LST").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(list, 0);
    const std::string line = "A.ZIP\r\n";
    ASSERT_EQ(write(list, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    TmuxSession session("cd '" + dir_.path() +
                        "' && clear && sh -c 'echo $$ >pid && exec \"$0\" /B' '" NOVRAK_BINARY
                        "' " +
                        c.input + "; echo status $?");
    ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  1")) << session.dump();
    kill(std::stoi(file("pid").value_or("0")), c.signal_number);
    ASSERT_TRUE(session.wait_for_text("status")) << session.dump();
    const auto& screen = session.last_screen();
    const auto broken =
        std::find(screen.begin(), screen.end(), "Processing BBS list PIPE.LST  1 *Break*");
    ASSERT_NE(broken, screen.end()) << session.dump();
    ASSERT_NE(broken + 1, screen.end()) << session.dump();
    EXPECT_EQ(*(broken + 1), "status " + std::to_string(c.status)) << session.dump();
    close(list);
  }
}

// Ctrl+Z and fg from an interactive shell: while the job is stopped the shell
// has the whole screen (its prompt reaches the last row), and after fg the run
// goes on from a fresh row below the shell's lines.
TEST_F(ScreenRun, StoppedAndContinuedFromTheShell) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
  put("NOVRAK.CFG", "/ADDLIST=PIPE.LST\n");
  put("UPLOADS.DIR", "");
  ASSERT_EQ(mkfifo(path("PIPE.LST").c_str(), 0600), 0);
  const int list = open(path("PIPE.LST").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(list, 0);
  const auto send = [&](const std::string& line) {
    ASSERT_EQ(write(list, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  };
  send("A.ZIP\r\n");
  TmuxSession session("cd '" + dir_.path() + "' && PS1='$ ' exec /bin/bash --norc --noprofile -i");
  ASSERT_TRUE(session.wait_for_text("$")) << session.dump();
  session.type("clear; '" NOVRAK_BINARY "' /B");
  session.press("Enter");
  ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  1")) << session.dump();
  session.press("C-z");
  ASSERT_TRUE(session.wait_for_text("Stopped")) << session.dump();
  session.type("seq 40");
  session.press("Enter");
  EXPECT_TRUE(
      session.wait_for([](const auto& rows) { return rows.size() == 25 && rows[24] == "$"; }, 5))
      << session.dump();
  session.type("fg");
  session.press("Enter");
  send("B.ZIP\r\n");
  ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  2")) << session.dump();
  const auto& screen = session.last_screen();
  const auto counter = std::find(screen.begin(), screen.end(), "Processing BBS list PIPE.LST  2");
  ASSERT_NE(counter, screen.end()) << session.dump();
  ASSERT_GE(counter - screen.begin(), 3) << session.dump();
  EXPECT_EQ(*(counter - 1), "'" NOVRAK_BINARY "' /B") << session.dump();
  EXPECT_EQ(*(counter - 2), "$ fg") << session.dump();
  EXPECT_EQ(*(counter - 3), "40") << session.dump();
  close(list);
  ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  2   # new 2")) << session.dump();
  session.type("echo status $?");
  session.press("Enter");
  EXPECT_TRUE(session.wait_for_text("status 0")) << session.dump();
  EXPECT_EQ(file("NEWFILES.DIR"), "A.ZIP\r\nB.ZIP\r\n");
}

// Runs from an interactive bash, which gives novrak a job of its own.
class JobControlRun : public ScreenRun {
 protected:
  void SetUp() override {
    ScreenRun::SetUp();
    if (IsSkipped()) return;
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
  }

  // A board with no lists and novrak run from bash, waiting at its question.
  std::unique_ptr<TmuxSession> question_in_bash() {
    put("NOVRAK.CFG", "");
    put("UPLOADS.DIR", "");
    auto session = std::make_unique<TmuxSession>(bash_command());
    run_from_prompt(*session, "");
    EXPECT_TRUE(session->wait_for_text("A to abort, anything else runs?")) << session->dump();
    return session;
  }
};

// Ctrl+Z at the question stops the program as during a run: the shell's
// prompt shows; after fg the question is asked again with what was typed,
// and the answer works.
TEST_F(JobControlRun, CtrlZAtTheQuestionStopsAndFgAsksAgain) {
  const auto owned = question_in_bash();
  TmuxSession& session = *owned;
  session.type("xy");
  ASSERT_TRUE(session.wait_for_text("A to abort, anything else runs? xy")) << session.dump();
  session.press("C-z");
  ASSERT_TRUE(session.wait_for_text("Stopped")) << session.dump();
  EXPECT_TRUE(session.wait_for(
      [](const auto& rows) {
        return has_row_after(rows, "A to abort, anything else runs? xy", "$", 2);
      },
      5))
      << session.dump();
  session.type("fg");
  session.press("Enter");
  ASSERT_TRUE(session.wait_for([](const auto& rows) {
    return has_row_after(rows, "$ fg", "A to abort, anything else runs? xy", 2);
  })) << session.dump();
  session.press("BSpace", 2);
  expect_abort_answer(session);
}

// Keys typed at once after fg, before the program has the terminal again:
// the reply gets them all, its first key too.
TEST_F(JobControlRun, KeysTypedAtOnceAfterFgReachTheReply) {
  const auto owned = question_in_bash();
  TmuxSession& session = *owned;
  session.press("C-z");
  ASSERT_TRUE(session.wait_for_text("Stopped")) << session.dump();
  session.type("fg");
  session.press("Enter");
  expect_abort_answer(session);
}

// Keys typed at once after fg while the run goes on are the shell's: they
// reach it whole once the run ends, and the program's cursor query leaves
// nothing of its answer in them.
TEST_F(JobControlRun, KeysTypedAtOnceAfterFgReachTheShell) {
  put("NOVRAK.CFG", "/ADDLIST=PIPE.LST\n");
  put("UPLOADS.DIR", "");
  PipeList list(path("PIPE.LST"));
  ASSERT_TRUE(list.ready());
  ASSERT_TRUE(list.send("A.ZIP\r\n"));
  TmuxSession session(bash_command());
  run_from_prompt(session, "/B");
  ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  1")) << session.dump();
  session.press("C-z");
  ASSERT_TRUE(session.wait_for_text("Stopped")) << session.dump();
  session.type("fg");
  session.press("Enter");
  session.type("echo typed ahead");
  // The next line makes the run draw, and ask where the cursor is.
  ASSERT_TRUE(list.send("B.ZIP\r\n"));
  ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  2")) << session.dump();
  list.close();
  ASSERT_TRUE(session.wait_for_text("# new 2")) << session.dump();
  session.press("Enter");
  EXPECT_TRUE(session.wait_for([](const auto& rows) {
    return has_row_after(rows, "$ echo typed ahead", "typed ahead");
  })) << session.dump();
  for (const std::string& row : session.last_screen()) {
    EXPECT_EQ(row.find("not found"), std::string::npos) << session.dump();
  }
  EXPECT_EQ(file("NEWFILES.DIR"), "A.ZIP\r\nB.ZIP\r\n");
}

// Started by a shell without job control, the run's process group is one
// that no shell could continue: Ctrl+Z does not stop it there, and the run
// goes on instead of waiting for ever.
TEST_F(ScreenRun, CtrlZWithoutJobControlDoesNotStopTheRun) {
  put("NOVRAK.CFG", "/ADDLIST=PIPE.LST\n");
  put("UPLOADS.DIR", "");
  PipeList list(path("PIPE.LST"));
  ASSERT_TRUE(list.ready());
  ASSERT_TRUE(list.send("A.ZIP\r\n"));
  TmuxSession session(command("/B"));
  ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  1")) << session.dump();
  session.press("C-z");
  ASSERT_TRUE(list.send("B.ZIP\r\n"));
  list.close();
  ASSERT_TRUE(session.wait_for_exit(10)) << session.dump();
  EXPECT_EQ(session.exit_status(), 0);
  EXPECT_EQ(file("NEWFILES.DIR"), "A.ZIP\r\nB.ZIP\r\n");
}

// A resize during a run: the scrolling region follows the new height, the
// run's rows stay in order, and the shell's rows come after them.
TEST_F(ScreenRun, ResizeDuringARunKeepsTheScreenWhole) {
  for (const int height : {35, 15}) {
    SCOPED_TRACE(height);
    put("NOVRAK.CFG", "/ADDLIST=PIPE.LST\n");
    put("UPLOADS.DIR", "");
    std::filesystem::remove(path("PIPE.LST"));
    PipeList list(path("PIPE.LST"));
    ASSERT_TRUE(list.ready());
    ASSERT_TRUE(list.send("A.ZIP\r\n"));
    TmuxSession session("cd '" + dir_.path() +
                        "' && clear && seq 30 && '" NOVRAK_BINARY "' /B; echo after the run");
    ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  1")) << session.dump();
    session.resize(80, height);
    ASSERT_TRUE(session.wait_for([&](const auto& rows) {
      return static_cast<int>(rows.size()) == height;
    })) << session.dump();
    ASSERT_TRUE(list.send("B.ZIP\r\n"));
    ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  2")) << session.dump();
    list.close();
    ASSERT_TRUE(session.wait_for_text("after the run")) << session.dump();
    const auto& rows = session.last_screen();
    EXPECT_TRUE(
        has_row_after(rows, "Adding category code at column. <none>", "Indexing UPLOADS.DIR", 3))
        << session.dump();
    EXPECT_TRUE(
        has_row_after(rows, "Indexing UPLOADS.DIR", "Processing BBS list PIPE.LST  2   # new 2"))
        << session.dump();
    EXPECT_TRUE(has_row_after(rows, "Processing BBS list PIPE.LST  2   # new 2", "after the run"))
        << session.dump();
    EXPECT_EQ(session.exit_status(), 0);
  }
}

// /Q is for logs: on the terminal the counter stays live, and the totals
// show after the last list's row.
TEST_F(ScreenRun, QuietRunKeepsTheLiveCounterAndShowsTheTotals) {
  put("NOVRAK.CFG", "/ADDLIST=PIPE.LST\n/ADDLIST=GONE.LST\n");
  put("UPLOADS.DIR", "");
  PipeList list(path("PIPE.LST"));
  ASSERT_TRUE(list.ready());
  ASSERT_TRUE(list.send("A.ZIP\r\n"));
  TmuxSession session(command("/B /Q"));
  ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  1")) << session.dump();
  ASSERT_TRUE(list.send("B.ZIP\r\n"));
  ASSERT_TRUE(session.wait_for_text("Processing BBS list PIPE.LST  2")) << session.dump();
  list.close();
  ASSERT_TRUE(session.wait_for_exit()) << session.dump();
  const auto& rows = session.last_screen();
  EXPECT_TRUE(has_row_after(rows, "Processing BBS list PIPE.LST  2   # new 2",
                            "Processing BBS list GONE.LST not found - skipping"))
      << session.dump();
  EXPECT_TRUE(has_row_after(rows, "Processing BBS list GONE.LST not found - skipping",
                            "1 list read, 1 skipped, 2 new entries"))
      << session.dump();
  EXPECT_EQ(session.exit_status(), 2);
}

}  // namespace
}  // namespace novrak::testing
