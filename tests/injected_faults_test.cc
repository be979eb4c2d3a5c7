// Whole runs in this process over a file system that injects the faults a
// real disk rarely shows, with the console writing to a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "novrak_run.h"
#include "run/program.h"
#include "support/fault_injecting_file_system.h"
#include "textio/console/console.h"
#include "textio/files/posix_file_system.h"

namespace novrak::testing {
namespace {

class InjectedFaults : public NovrakRun {
 protected:
  InjectedFaults() : host_(dir_.path()), faults_(host_) {}

  // Runs with `arguments`, standard input from /dev/null; returns the console output.
  std::string run_in_process(std::vector<std::string> arguments) {
    return run_in_process(std::move(arguments), faults_);
  }
  std::string run_in_process(std::vector<std::string> arguments, FileSystem& file_system) {
    const std::string console_path = path(".console");
    const int out = open(console_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    {
      auto console = Console::open(in, out);
      std::vector<const char*> argv = {"novrak"};
      for (const auto& argument : arguments) argv.push_back(argument.c_str());
      exit_status_ = run_program(static_cast<int>(argv.size()), argv.data(), file_system, *console);
    }
    close(out);
    close(in);
    return *read_file(console_path);
  }

  PosixFileSystem host_;
  FaultInjectingFileSystem faults_;
  int exit_status_ = -1;
};

TEST_F(InjectedFaults, ReadFailureInAListIsReportedForThatList) {
  const struct {
    const char* list;
    const char* where;
  } cases[] = {
      {"A.ZIP\nB.ZIP\nC.ZIP\nD.ZIP\n", "reading the second line"},
      // Seven bytes: only the end-of-file test after the first line reads again.
      {"A.ZIP\n", "the end-of-file test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    put("NOVRAK.CFG", "/ADDLIST=L.LST\n");
    put("UPLOADS.DIR", "");
    put("L.LST", c.list);
    FaultInjectingFileSystem faults(host_);
    // Three reads of eight bytes for the configuration, one for the empty
    // master list, then the list's.
    faults.limit_reads(8);
    faults.fail_call(HostOperation::kRead, 6, EIO);
    const std::string output = run_in_process({"/B"}, faults);
    EXPECT_NE(output.find("Processing BBS list L.LST 1 Error  57  while reading L.LST\r\n"
                          "Aborting...\r\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(file("NEWFILES.DIR"), "A.ZIP\r\n");
    EXPECT_EQ(exit_status_, 1);
  }
}

TEST_F(InjectedFaults, ReadFailureWhileIndexingLeavesNewFilesUntouched) {
  put("NOVRAK.CFG", "");
  put("UPLOADS.DIR", "A.ZIP\nB.ZIP\n");
  put_bytes("NEWFILES.DIR", "old");
  faults_.limit_reads(4);
  faults_.fail_call(HostOperation::kRead, 3, EIO);
  const std::string output = run_in_process({"/B"});
  EXPECT_NE(output.find("\r\nIndexing UPLOADS.DIRError  57  while reading UPLOADS.DIR\r\n"
                        "Aborting...\r\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(file("NEWFILES.DIR"), "old");
}

TEST_F(InjectedFaults, FailureReadingTheConfigurationIsNotTrapped) {
  put("NOVRAK.CFG", "/ADDLIST=L.LST\n");
  faults_.fail_call(HostOperation::kRead, 1, EIO);
  const std::string output = run_in_process({"/B"});
  EXPECT_EQ(output.substr(0, 26), "\r\nDevice I/O error in line");
  EXPECT_EQ(exit_status_, 1);
}

TEST_F(InjectedFaults, ListThatCannotBeReadIsSkippedAsNotFound) {
  put("NOVRAK.CFG", "/ADDLIST=LOCKED.LST\n/HEADER=LOCKED\n/ADDLIST=OPEN.LST\n");
  put("UPLOADS.DIR", "");
  put("LOCKED.LST", "A.ZIP\n");
  put("OPEN.LST", "B.ZIP\n");
  // Opened third, after the configuration and the master list.
  faults_.fail_call(HostOperation::kOpenForRead, 3, EACCES);
  const std::string output = run_in_process({"/B"});
  EXPECT_NE(output.find("Processing BBS list LOCKED.LST not found - skipping\r\n"
                        "Processing BBS list OPEN.LST 1   # new 1 \r\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(file("NEWFILES.DIR"), "B.ZIP\r\n");
  EXPECT_EQ(exit_status_, 2);
}

TEST_F(InjectedFaults, ShortWriteOfAnEntryIsADiskFull) {
  put("NOVRAK.CFG", "/ADDLIST=L.LST\n");
  put("UPLOADS.DIR", "");
  std::string list;
  for (int i = 0; i < 100; ++i) list += "F" + std::to_string(1000 + i) + ".ZIP\n";
  put("L.LST", list);
  faults_.limit_disk_space(700);
  const std::string output = run_in_process({"/B"});
  // The 94th entry fills the second block; the message follows its counter.
  EXPECT_TRUE(output.ends_with(" 94 Error \r\n 61  while writing NEWFILES.DIR\r\nAborting...\r\n"))
      << output;
  EXPECT_EQ(file("NEWFILES.DIR"), crlf(list).substr(0, 700));
  EXPECT_EQ(exit_status_, 1);
}

// A failed write that is not a full disk drops its block and leaves the list
// open, so the ending closes it with the first block alone.
TEST_F(InjectedFaults, FailedWriteOfAnEntryIsReportedForTheNewFilesList) {
  put("NOVRAK.CFG", "/ADDLIST=L.LST\n");
  put("UPLOADS.DIR", "");
  std::string list;
  for (int i = 0; i < 100; ++i) list += "F" + std::to_string(1000 + i) + ".ZIP\n";
  put("L.LST", list);
  faults_.fail_call(HostOperation::kWrite, 2, EIO);
  const std::string output = run_in_process({"/B"});
  EXPECT_TRUE(output.ends_with(" 94 Error \r\n 57  while writing NEWFILES.DIR\r\nAborting...\r\n"))
      << output;
  EXPECT_EQ(file("NEWFILES.DIR"), crlf(list).substr(0, 512));
  EXPECT_EQ(exit_status_, 1);
}

// A directory of a pattern that cannot be listed ends the run before the
// summary, rather than leave its lists out unseen; running out of memory
// while listing is that failure, not a missing file.
TEST_F(InjectedFaults, DirectoryOfAPatternThatCannotBeListedEndsTheRun) {
  const struct {
    int error;
    const char* report;
  } cases[] = {
      {EIO, "Device I/O error"},
      {EACCES, "Path/File access error"},
      {ENOMEM, "Out of memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    put("NOVRAK.CFG", "/ADDLIST=A.LST\n/ADDLIST=C:\\CDROM\\*\\FILES.BBS\n");
    put("UPLOADS.DIR", "");
    put("A.LST", "A.ZIP\n");
    put("CDROM/ONE/FILES.BBS", "ONE.ZIP\n");
    put("CDROM/TWO/FILES.BBS", "TWO.ZIP\n");
    put_bytes("NEWFILES.DIR", "old");
    FaultInjectingFileSystem faults(host_);
    // The root, CDROM, then ONE: the second directory on the CD fails.
    faults.fail_call(HostOperation::kListDirectory, 4, c.error);
    const std::string output = run_in_process({"/B"}, faults);
    EXPECT_TRUE(output.starts_with("\r\n" + std::string(c.report) + " in line 0 of module NOVRAK"))
        << output;
    EXPECT_EQ(file("NEWFILES.DIR"), "old");
    EXPECT_EQ(exit_status_, 1);
  }
}

}  // namespace
}  // namespace novrak::testing
