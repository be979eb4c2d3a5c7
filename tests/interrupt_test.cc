// Termination signals in the middle of a run: the break path closes every
// file with what it holds and ends with the status of its signal, also in the
// middle of a line that never ends; and a list that is a pipe is read as its
// writer fills it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using Interrupt = NovrakRun;

// Starts novrak /B in the run's directory, standard output to `output`.
pid_t start_novrak(const std::string& directory, const std::string& output) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    if (chdir(directory.c_str()) != 0) _exit(126);
    execl(NOVRAK_BINARY, NOVRAK_BINARY, "/B", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits until the process sleeps in a system call (its console output is
// buffered, so only its state tells that it waits for the pipe).
bool wait_until_blocked(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
  int sleeping_reads = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string stat = read_file(stat_path).value_or("");
    const std::size_t after_name = stat.rfind(") ");
    const bool sleeping = after_name != std::string::npos && stat[after_name + 2] == 'S';
    // Seen asleep several times in a row: not just between two reads.
    sleeping_reads = sleeping ? sleeping_reads + 1 : 0;
    if (sleeping_reads == 5) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(Interrupt, SignalWhileAListIsReadBreaksTheRunKeepingWhatWasWritten) {
  const struct {
    int signal_number;
    int status;
  } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
  for (const auto& [signal_number, expected_status] : cases) {
    SCOPED_TRACE(signal_number);
    put("NOVRAK.CFG", "/ADDLIST=SLOW.LST\n/HEADER=SLOW BOARD\n");
    put("UPLOADS.DIR", "");
    std::remove(path("SLOW.LST").c_str());
    ASSERT_EQ(mkfifo(path("SLOW.LST").c_str(), 0600), 0);
    const pid_t pid = start_novrak(dir_.path(), path("console.txt"));
    // The list is a pipe that delivers two entries and then nothing more.
    const int list = open(path("SLOW.LST").c_str(), O_WRONLY);
    ASSERT_GE(list, 0);
    const std::string lines = crlf("A.ZIP\nB.ZIP\n");
    ASSERT_EQ(write(list, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ASSERT_TRUE(wait_until_blocked(pid));
    kill(pid, signal_number);
    int status = 0;
    waitpid(pid, &status, 0);
    close(list);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), expected_status);
    EXPECT_TRUE(file("console.txt")->ends_with("Processing BBS list SLOW.LST 1  2 *Break*\r\n"))
        << *file("console.txt");
    EXPECT_EQ(file("NEWFILES.DIR"), " SLOW BOARD\r\nA.ZIP\r\nB.ZIP\r\n");
  }
}

// The exit status of `pid` once it has ended, waiting at most `limit`.
std::optional<int> exit_status_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
}

TEST_F(Interrupt, SignalEndsALineThatNeverEnds) {
  const struct {
    int signal_number;
    int status;
  } cases[] = {{SIGTERM, 143}, {SIGINT, 130}};
  for (const auto& [signal_number, expected_status] : cases) {
    SCOPED_TRACE(signal_number);
    put("NOVRAK.CFG", "/ADDLIST=FIRST.LST\n/ADDLIST=ZERO.LST\n/HEADER=Zeros\n");
    put("UPLOADS.DIR", "");
    put("FIRST.LST", "FRESH.ZIP\n");
    std::remove(path("ZERO.LST").c_str());
    std::filesystem::create_symlink("/dev/zero", path("ZERO.LST"));
    const pid_t pid = start_novrak(dir_.path(), path("console.txt"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(pid, signal_number);
    EXPECT_EQ(exit_status_within(pid, std::chrono::seconds(3)), expected_status);
    EXPECT_TRUE(file("console.txt")->ends_with("Processing BBS list ZERO.LST*Break*\r\n"))
        << *file("console.txt");
    EXPECT_EQ(file("NEWFILES.DIR"), "FRESH.ZIP\r\n ZEROS\r\n");
  }
}

// The new-files list is a pipe whose reader stops reading; the signal
// arrives while a block waits to be written. That block and the rest of its
// line still reach the reader, so what it gets ends on a whole line.
TEST_F(Interrupt, SignalWhileABlockWaitsForAPipeFinishesTheBlock) {
  std::string list;
  std::string all_entries;
  for (int i = 0; i < 20000; ++i) {
    const std::string entry = "F" + std::to_string(100000 + i) + ".ZIP";
    list += entry + "\n";
    all_entries += entry + "\r\n";
  }
  const struct {
    int signal_number;
    int status;
  } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGTERM, 143}};
  for (const auto& [signal_number, expected_status] : cases) {
    SCOPED_TRACE(signal_number);
    put("NOVRAK.CFG", "/ADDLIST=MANY.LST\n");
    put("UPLOADS.DIR", "");
    put_bytes("MANY.LST", list);
    std::remove(path("NEWFILES.DIR").c_str());
    ASSERT_EQ(mkfifo(path("NEWFILES.DIR").c_str(), 0600), 0);
    const int reader = open(path("NEWFILES.DIR").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const pid_t pid = start_novrak(dir_.path(), path("console.txt"));
    // Blocked with the pipe full: the reader has read nothing yet.
    ASSERT_TRUE(wait_until_blocked(pid));
    kill(pid, signal_number);
    // Read only once the signal has met the waiting write, not before.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    close(reader);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), expected_status);
    EXPECT_GT(received.size(), 65536u);
    EXPECT_LT(received.size(), all_entries.size());
    EXPECT_TRUE(received.ends_with("\r\n")) << received.size();
    EXPECT_EQ(received, all_entries.substr(0, received.size()));
    EXPECT_TRUE(file("console.txt")->ends_with("*Break*\r\n"));
  }
}

TEST_F(Interrupt, PipeIsReadAsItsLateWriterFillsIt) {
  put("NOVRAK.CFG", "/ADDLIST=PIPE.LST\n");
  put("UPLOADS.DIR", "");
  ASSERT_EQ(mkfifo(path("PIPE.LST").c_str(), 0600), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int list = open(path("PIPE.LST").c_str(), O_WRONLY);
    for (const char* line : {"ONE.ZIP\r\n", "TWO.ZIP\r\n", "THREE.ZIP\r\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (write(list, line, strlen(line)) < 0) break;
    }
    close(list);
  });
  const ProcessResult result = run({"/B"});
  writer.join();
  EXPECT_TRUE(result.output.ends_with("Processing BBS list PIPE.LST 1  2  3   # new 3 \r\n"))
      << result.output;
  EXPECT_EQ(file("NEWFILES.DIR"), "ONE.ZIP\r\nTWO.ZIP\r\nTHREE.ZIP\r\n");
  EXPECT_EQ(result.exit_status, 0);
}

// Twelve links back to their own directory make a pattern's directories
// endless: each termination signal still ends the run with its status, the
// new-files list not yet made.
TEST_F(Interrupt, SignalWhilePatternsExpandEndsTheRun) {
  std::filesystem::create_directories(path("D"));
  for (int i = 0; i < 12; ++i) {
    std::filesystem::create_directory_symlink(".", path("D/L" + std::to_string(i)));
  }
  put("NOVRAK.CFG", "/ADDLIST=C:\\D\\*\\*\\*\\*\\*\\*\\*\\*\\NONE.LST\n");
  put("UPLOADS.DIR", "");
  const struct {
    int signal_number;
    int status;
  } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
  for (const auto& [signal_number, expected_status] : cases) {
    SCOPED_TRACE(signal_number);
    const pid_t pid = start_novrak(dir_.path(), path("console.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, signal_number);
    EXPECT_EQ(exit_status_within(pid, std::chrono::seconds(20)), expected_status);
    EXPECT_FALSE(file("NEWFILES.DIR").has_value());
  }
}

}  // namespace
}  // namespace novrak::testing
