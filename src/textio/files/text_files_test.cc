/*
 * Runs TextFiles on real files in a temporary directory, through a layer that can make a chosen
 * host call fail or limit the disk space. Most tests compare the number of the failure an action
 * raises, 0 standing for none, and then read the files back to see what reached the disk. The last
 * test leaves that layer out and meets a real size limit in a child process.
 */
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

#include "support/failure_number.h"
#include "support/fault_injecting_file_system.h"
#include "support/test_support.h"
#include "textio/files/posix_file_system.h"

namespace novrak {
namespace {

using testing::read_file;
using testing::ScopedTempDir;
using testing::write_file;

// Gives each test its own directory with a two-line LIST.TXT in it.
class TextFilesTest : public ::testing::Test {
 protected:
  TextFilesTest() { write_file(dir_.file("LIST.TXT"), "one\r\ntwo\r\n"); }

  // A missing file gives a text of its own, so it cannot pass for an empty one.
  std::string content(const char* name) { return read_file(dir_.file(name)).value_or("(missing)"); }

  // The order of these members matters: each is built on the one before it, and destruction runs
  // backwards, so open files are released before the directory object goes.
  ScopedTempDir dir_;
  PosixFileSystem posix_{dir_.path()};
  FaultInjectingFileSystem faults_{posix_};
  TextFiles files_{faults_};
};

TEST_F(TextFilesTest, ReadsLines) {
  TextReader& list = files_.open_input("list.txt");
  std::vector<std::string> lines;
  while (!list.end_of_file()) lines.emplace_back(list.read_line());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  // The reader is still open here, so reading past the end gives 62 and not the 52 of a closed
  // one.
  EXPECT_EQ(failure_number([&] { list.read_line(); }), 62);
  list.close();
  // Replaces the closed reader, so `list` must not be used from here on.
  TextReader& again = files_.open_input("LIST.TXT");
  EXPECT_EQ(again.name(), "LIST.TXT");
  EXPECT_EQ(again.read_line(), "one");
}

TEST_F(TextFilesTest, WritesTextAndLineEnds) {
  // The longest case comes to 302 bytes, less than one 512-byte block, so in each case the bytes
  // reach the file only at closing. The "nothing" case shows that closing cuts the old content
  // even when no byte was written.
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
    TextWriter& new_files = files_.open_output("NEWFILES.DIR");
    for (const auto& [text, end_line] : c.writes) new_files.write_text(text, end_line);
    // Also frees the writer's slot, without which the next round's open_output would fail with 55.
    files_.close_all();
    EXPECT_EQ(content("NEWFILES.DIR"), c.bytes);
  }
}

// With a file open each way, each opening is refused by the first check that
// fails: the name, then the file already open, then the host.
TEST_F(TextFilesTest, RefusedOpenings) {
  files_.open_input("LIST.TXT");
  files_.open_output("OUT.DIR");
  // Each action has two reasons to fail, and the number tells which check came first: MISSING.TXT
  // would give 53 if the host were asked before the open reader was noticed.
  const struct {
    const char* name;
    std::function<void()> action;
    int failure;
  } cases[] = {
      {"bad name before the open reader", [&] { files_.open_input("A*.TXT"); }, 64},
      {"bad name before the open writer", [&] { files_.open_output("A+B"); }, 64},
      {"open reader before the file", [&] { files_.open_input("MISSING.TXT"); }, 55},
      {"open writer before the file", [&] { files_.open_output("NODIR\\X.DIR"); }, 55},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_number(c.action), c.failure);
  }
}

TEST_F(TextFilesTest, ClosedFilesRefuseUse) {
  TextReader& list = files_.open_input("LIST.TXT");
  TextWriter& out = files_.open_output("OUT.DIR");
  // Closing leaves both objects in place inside files_, so the references can still be used below.
  list.close();
  out.close();
  const struct {
    const char* name;
    std::function<void()> action;
    int failure;
  } cases[] = {
      {"test a closed reader", [&] { list.end_of_file(); }, 52},
      {"read a closed reader", [&] { list.read_line(); }, 52},
      {"write a closed writer", [&] { out.write_text("x", true); }, 52},
      {"close a closed reader", [&] { list.close(); }, 0},
      {"close a closed writer", [&] { out.close(); }, 0},
      {"close all with nothing open", [&] { files_.close_all(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_number(c.action), c.failure);
  }
}

TEST_F(TextFilesTest, OpenFilesAndNames) {
  TextReader& list = files_.open_input("LIST.TXT");
  EXPECT_EQ(failure_number([&] { files_.open_input("LIST.TXT"); }), 55);
  // The same resolved name, however it is written.
  EXPECT_EQ(failure_number([&] { files_.open_output("LIST.TXT"); }), 55);
  // Drive prefix and lower case resolve to the same text as LIST.TXT, so the comparison of names
  // refuses it.
  EXPECT_EQ(failure_number([&] { files_.open_output("c:\\list.txt"); }), 55);
  list.close();
  files_.open_output("NEW.DIR");
  // A name not in use is refused as well, since the limit is one open writer, not one for each
  // file.
  EXPECT_EQ(failure_number([&] { files_.open_output("C:OTHER.DIR"); }), 55);
}

// Opened files are compared as the host files they are, whatever names reach
// them: the file open for writing is never read, and a file opened for
// writing that is an input is released as it was, not cut.
TEST_F(TextFilesTest, OpenedFileThatIsTheOtherSideIsRefused) {
  write_file(dir_.file("NEW.DIR"), "new old content");
  // The hard link has a name of its own but the same identity as LIST.TXT, so comparing names
  // would not catch it.
  ASSERT_EQ(link(dir_.file("LIST.TXT").c_str(), dir_.file("HARD.TXT").c_str()), 0);
  ASSERT_EQ(symlink("NEW.DIR", dir_.file("SOFT.TXT").c_str()), 0);
  // Copied out of the reader, so it stays usable after the reader is replaced.
  const FileIdentity list = files_.open_input("LIST.TXT").identity();
  // With no reader open, the `inputs` argument is the only thing that can refuse HARD.TXT below.
  files_.close_all();
  const struct {
    const char* name;
    std::function<void()> action;
    int failure;
  } cases[] = {
      {"a hard link to an input as the output",
       [&] { files_.open_output("HARD.TXT", std::span(&list, 1)); }, 55},
      {"an output that is no input", [&] { files_.open_output("OTHER.DIR", std::span(&list, 1)); },
       0},
      {"the output reached through a link as an input",
       [&] {
         files_.open_output("NEW.DIR");
         files_.open_input("SOFT.TXT");
       },
       55},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_number(c.action), c.failure);
    // Closes the writers that did open, so the next case starts with both slots free; OTHER.DIR
    // and NEW.DIR are cut to nothing here, as no text was written to them.
    files_.close_all();
  }
  // Had the refused opening cut the file through its hard link, this would be empty.
  EXPECT_EQ(content("LIST.TXT"), "one\r\ntwo\r\n");
  EXPECT_EQ(content("OTHER.DIR"), "");
  EXPECT_EQ(content("NEW.DIR"), "");
  // The refused reader left nothing open: the next list opens.
  files_.open_output("NEW.DIR");
  EXPECT_EQ(files_.open_input("LIST.TXT").read_line(), "one");
}

TEST_F(TextFilesTest, FailedOpeningLeavesNothingOpen) {
  EXPECT_EQ(failure_number([&] { files_.open_input("MISSING.TXT"); }), 53);
  EXPECT_EQ(failure_number([&] { files_.open_input("NODIR\\LIST.TXT"); }), 76);
  // Calls are counted from the start of the test: the two failed openings above were the first and
  // second, so the third is the one made to fail. The counts for writing below run on in the same
  // way.
  faults_.fail_call(HostOperation::kOpenForRead, 3, EACCES);
  EXPECT_EQ(failure_number([&] { files_.open_input("LIST.TXT"); }), 75);
  faults_.fail_call(HostOperation::kOpenForWrite, 1, EROFS);
  EXPECT_EQ(failure_number([&] { files_.open_output("NEW.DIR"); }), 70);
  faults_.fail_call(HostOperation::kOpenForWrite, 2, EMFILE);
  EXPECT_EQ(failure_number([&] { files_.open_output("NEW.DIR"); }), 67);
  // Each of these would throw, and so fail the test, if a refused opening had left its slot taken.
  files_.open_input("LIST.TXT");
  files_.open_output("NEW.DIR");
}

TEST_F(TextFilesTest, ClosingWritesWhatWaits) {
  write_file(dir_.file("OLD.DIR"), "old content");
  TextWriter& out = files_.open_output("OLD.DIR");
  out.write_text("kept", true);
  // The 6 bytes written are short of a block, so they wait in the buffer and the file is still
  // uncut.
  EXPECT_EQ(content("OLD.DIR"), "old content");
  out.close();
  // Without the cut at closing, the 6 new bytes would lie over the first 6 of the 11 old ones and
  // leave "kept\r\nntent".
  EXPECT_EQ(content("OLD.DIR"), "kept\r\n");
}

TEST_F(TextFilesTest, CloseAllClosesEveryFileThenRaisesTheFirstFailure) {
  TextReader& list = files_.open_input("LIST.TXT");
  TextWriter& out = files_.open_output("A.DIR");
  out.write_text("a", true);
  // close_all closes the reader first, so the first failure hits the reader and the second the
  // writer; the 57 expected below is the reader's.
  faults_.fail_call(HostOperation::kClose, 1, EIO);
  faults_.fail_call(HostOperation::kClose, 2, EDQUOT);
  EXPECT_EQ(failure_number([&] { files_.close_all(); }), 57);
  // The text waiting in the writer is written even though closing the reader failed before it.
  EXPECT_EQ(content("A.DIR"), "a\r\n");
  EXPECT_FALSE(list.is_open());
  EXPECT_FALSE(out.is_open());
  files_.close_all();
  files_.open_input("LIST.TXT");
  files_.open_output("B.DIR");
}

TEST_F(TextFilesTest, FullDiskClosesTheWriter) {
  faults_.limit_disk_space(600);
  TextWriter& out = files_.open_output("FULL.DIR");
  // One block of 512 bytes goes to the file and 488 wait, which still fits in the 600 allowed.
  out.write_text(std::string(1000, 'f'), false);
  // 24 of the new bytes fill the second block, but only 88 bytes of space are left, so the write
  // fails. Those 88 come from the 488 waiting, which is why the file holds nothing but 'f'.
  EXPECT_EQ(failure_number([&] { out.write_text(std::string(100, 'g'), true); }), 61);
  EXPECT_EQ(content("FULL.DIR"), std::string(600, 'f'));
  EXPECT_EQ(failure_number([&] { out.write_text("x", false); }), 52);
  // The writer is closed already, so this must not try the lost block again.
  files_.close_all();
  EXPECT_EQ(content("FULL.DIR"), std::string(600, 'f'));
}

// A real full disk: a child process with a file-size limit writes past it.
TEST(TextFilesDiskTest, FileSizeLimitActsAsAFullDisk) {
  ScopedTempDir dir;
  // The limit holds for the whole process and would hit the test runner's own output, so a child
  // takes it on.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal would kill the child at the limit; ignored, it lets the write return
    // an error.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    PosixFileSystem posix(dir.path());
    TextFiles files(posix);
    TextWriter& new_files = files.open_output("NEWFILES.DIR");
    int failure = failure_number([&] {
      // Each line is 50 bytes with its CR LF, so the loop would write 5,000 bytes and must fail on
      // the way.
      for (int i = 0; i < 100; ++i) new_files.write_text(std::string(48, 'a' + i % 26), true);
    });
    // The writer must be closed: a second failure number marks it open.
    if (failure_number([&] { new_files.write_text("x", false); }) != 52) failure += 100;
    // Leaves without running destructors or exit handlers, so the child does not clean up the
    // directory that the parent still has to read.
    _exit(failure);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status to compare, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 61);
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += std::string(48, 'a' + i % 26) + "\r\n";
  // The file ends inside its second block, 512 + 488 bytes, which is exactly the first 20 lines.
  EXPECT_EQ(read_file(dir.file("NEWFILES.DIR")), expected.substr(0, 1000));
}

}  // namespace
}  // namespace novrak
