#include "textio/files/text_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"
#include "textio/failure_number.h"
#include "textio/files/fault_injecting_file_system.h"
#include "textio/files/posix_file_system.h"

namespace novrak {
namespace {

using testing::read_file;
using testing::ScopedTempDir;
using testing::write_file;

class TextFilesTest : public ::testing::Test {
 protected:
  TextFilesTest() { write_file(dir_.file("LIST.TXT"), "one\r\ntwo\r\n"); }

  std::string content(const char* name) { return read_file(dir_.file(name)).value_or("(missing)"); }

  ScopedTempDir dir_;
  PosixFileSystem posix_{dir_.path()};
  FaultInjectingFileSystem faults_{posix_};
  TextFiles files_{faults_};
};

TEST_F(TextFilesTest, ReadsLinesOnAChannel) {
  files_.open_input(1, "list.txt", true);
  std::vector<std::string> lines;
  while (!files_.end_of_file(1)) lines.emplace_back(files_.read_line(1));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(failure_number([&] { files_.read_line(1); }), 62);
  files_.close_channel(1);
  files_.open_input(1, "LIST.TXT", false);
  EXPECT_EQ(files_.read_line(1), "one");
}

TEST_F(TextFilesTest, WritesTextAndLineEnds) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, bool>> writes;
    std::string bytes;
  } cases[] = {
      {"header line", {{" ", false}, {"HDR", true}}, " HDR\r\n"},
      {"empty line", {{"", true}}, "\r\n"},
      {"nothing", {{"", false}}, ""},
      {"long line", {{std::string(300, 'x'), true}}, std::string(300, 'x') + "\r\n"},
      {"two lines", {{"A", true}, {"B", true}}, "A\r\nB\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir_.file("NEWFILES.DIR"), "old content");
    files_.open_output(2, "NEWFILES.DIR");
    for (const auto& [text, end_line] : c.writes) files_.write_text(2, text, end_line);
    files_.close_all();
    EXPECT_EQ(content("NEWFILES.DIR"), c.bytes);
  }
}

TEST_F(TextFilesTest, ChannelNumbers) {
  files_.open_output(2, "OUT.DIR");
  const struct {
    const char* name;
    std::function<void()> action;
    int failure;
  } cases[] = {
      {"open channel 0", [&] { files_.open_input(0, "LIST.TXT", false); }, 52},
      {"open channel 256", [&] { files_.open_output(256, "X.DIR"); }, 52},
      {"bad name before bad channel", [&] { files_.open_input(-1, "A*.TXT", false); }, 64},
      {"bad name before busy channel", [&] { files_.open_output(2, "A+B"); }, 64},
      {"busy channel before the file", [&] { files_.open_input(2, "MISSING.TXT", false); }, 55},
      {"bad channel before the file", [&] { files_.open_input(0, "MISSING.TXT", false); }, 52},
      {"test a free channel", [&] { files_.end_of_file(1); }, 52},
      {"read a free channel", [&] { files_.read_line(1); }, 52},
      {"write a free channel", [&] { files_.write_text(1, "x", true); }, 52},
      {"read a writing channel", [&] { files_.read_line(2); }, 52},
      {"test channel 0", [&] { files_.end_of_file(0); }, 52},
      {"write channel 300", [&] { files_.write_text(300, "x", false); }, 52},
      {"close channel 256", [&] { files_.close_channel(256); }, 52},
      {"close a free channel", [&] { files_.close_channel(7); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_number(c.action), c.failure);
  }
}

TEST_F(TextFilesTest, OpenChannelsAndNames) {
  files_.open_input(1, "LIST.TXT", false);
  EXPECT_EQ(failure_number([&] { files_.open_input(1, "LIST.TXT", false); }), 55);
  EXPECT_EQ(failure_number([&] { files_.open_output(1, "OTHER.DIR"); }), 55);
  // The same resolved name, however it is written.
  EXPECT_EQ(failure_number([&] { files_.open_output(2, "LIST.TXT"); }), 55);
  EXPECT_EQ(failure_number([&] { files_.open_output(2, "c:\\list.txt"); }), 55);
  files_.open_output(3, "NEW.DIR");
  EXPECT_EQ(failure_number([&] { files_.open_output(4, "C:NEW.DIR"); }), 55);
  // Reading a file open for writing is left to the host.
  files_.open_input(5, "NEW.DIR", true);
  EXPECT_TRUE(files_.end_of_file(5));

  files_.close_channel(1);
  files_.close_channel(1);
  files_.open_output(2, "LIST.TXT");
}

TEST_F(TextFilesTest, FailedOpeningLeavesTheChannelFree) {
  EXPECT_EQ(failure_number([&] { files_.open_input(1, "MISSING.TXT", false); }), 53);
  EXPECT_EQ(failure_number([&] { files_.open_input(1, "NODIR\\LIST.TXT", false); }), 76);
  faults_.fail_call(HostOperation::kOpenForRead, 3, EACCES);
  EXPECT_EQ(failure_number([&] { files_.open_input(1, "LIST.TXT", false); }), 75);
  faults_.fail_call(HostOperation::kOpenForWrite, 1, EROFS);
  EXPECT_EQ(failure_number([&] { files_.open_output(2, "NEW.DIR"); }), 70);
  faults_.fail_call(HostOperation::kOpenForWrite, 2, EMFILE);
  EXPECT_EQ(failure_number([&] { files_.open_output(2, "NEW.DIR"); }), 67);
  files_.open_input(1, "LIST.TXT", false);
  files_.open_output(2, "NEW.DIR");
}

TEST_F(TextFilesTest, ClosingWritesWhatWaitsAndFreesTheChannel) {
  write_file(dir_.file("OLD.DIR"), "old content");
  files_.open_output(2, "OLD.DIR");
  files_.write_text(2, "kept", true);
  EXPECT_EQ(content("OLD.DIR"), "old content");
  files_.close_channel(2);
  EXPECT_EQ(content("OLD.DIR"), "kept\r\n");
  EXPECT_EQ(failure_number([&] { files_.write_text(2, "x", false); }), 52);
}

TEST_F(TextFilesTest, CloseAllClosesEveryChannelThenRaisesTheFirstFailure) {
  files_.open_input(1, "LIST.TXT", false);
  files_.open_output(2, "A.DIR");
  files_.open_output(3, "B.DIR");
  files_.write_text(2, "a", true);
  files_.write_text(3, "b", true);
  faults_.fail_call(HostOperation::kClose, 2, EIO);
  faults_.fail_call(HostOperation::kClose, 3, EDQUOT);
  EXPECT_EQ(failure_number([&] { files_.close_all(); }), 57);
  EXPECT_EQ(content("A.DIR"), "a\r\n");
  EXPECT_EQ(content("B.DIR"), "b\r\n");
  for (int channel : {1, 2, 3}) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(failure_number([&] { files_.end_of_file(channel); }), 52);
  }
  files_.close_all();
}

TEST_F(TextFilesTest, FullDiskFreesTheChannel) {
  faults_.limit_disk_space(600);
  files_.open_output(2, "FULL.DIR");
  files_.write_text(2, std::string(1000, 'f'), false);
  EXPECT_EQ(failure_number([&] { files_.write_text(2, std::string(100, 'g'), true); }), 61);
  EXPECT_EQ(content("FULL.DIR"), std::string(600, 'f'));
  EXPECT_EQ(failure_number([&] { files_.write_text(2, "x", false); }), 52);
  files_.close_all();
  EXPECT_EQ(content("FULL.DIR"), std::string(600, 'f'));
}

// A real full disk: a child process with a file-size limit writes past it.
TEST(TextFilesDiskTest, FileSizeLimitActsAsAFullDisk) {
  ScopedTempDir dir;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    PosixFileSystem posix(dir.path());
    TextFiles files(posix);
    files.open_output(2, "NEWFILES.DIR");
    int failure = failure_number([&] {
      for (int i = 0; i < 100; ++i) files.write_text(2, std::string(48, 'a' + i % 26), true);
    });
    // The channel must be free: a second failure number marks it open.
    if (failure_number([&] { files.write_text(2, "x", false); }) != 52) failure += 100;
    _exit(failure);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 61);
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += std::string(48, 'a' + i % 26) + "\r\n";
  EXPECT_EQ(read_file(dir.file("NEWFILES.DIR")), expected.substr(0, 1000));
}

TEST(CommandTailTest, JoinsTheArguments) {
  const struct {
    std::vector<const char*> arguments;
    std::string tail;
  } cases[] = {
      {{"novrak"}, ""},
      {{"novrak", "  /b my.cfg "}, "/B MY.CFG "},
      {{"novrak", "/b", "my.cfg"}, "/B MY.CFG"},
      {{"novrak", "", "", "x"}, "X"},
      {{"novrak", "   "}, ""},
      {{"novrak", "a\rb", "c"}, "A"},
      {{"novrak", "\r", "c"}, ""},
      {{"novrak", "x\t ", "\t"}, "X\t  \t"},
      {{"novrak", "\xe4z{", "\t y"}, "\xe4Z{ \t Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.tail));
    EXPECT_EQ(command_tail(static_cast<int>(c.arguments.size()), c.arguments.data()), c.tail);
  }
}

}  // namespace
}  // namespace novrak
