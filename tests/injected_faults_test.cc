// Whole runs in this process over a file system that injects the faults a
// real disk rarely shows, with the console writing to a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>

#include "novrak_run.h"
#include "run/configuration_check.h"
#include "run/diagnostic_line.h"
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
    // The diagnostics go to this process's standard error: to a file for
    // the run, with standard output apart from it as a cron job has it.
    const std::string errors_path = path(".errors");
    const int errors = open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null_output = open("/dev/null", O_WRONLY);
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_output = dup(STDOUT_FILENO);
    const int saved_errors = dup(STDERR_FILENO);
    dup2(null_output, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    enable_diagnostics(STDOUT_FILENO, STDERR_FILENO);
    {
      auto console = Console::open(in, out);
      std::vector<const char*> argv = {"novrak"};
      for (const auto& argument : arguments) argv.push_back(argument.c_str());
      exit_status_ = run_program(static_cast<int>(argv.size()), argv.data(), file_system, *console);
    }
    dup2(saved_output, STDOUT_FILENO);
    dup2(saved_errors, STDERR_FILENO);
    enable_diagnostics(STDERR_FILENO, STDERR_FILENO);  // one file for both: none from now on
    for (const int fd : {saved_output, saved_errors, null_output, errors, out, in}) close(fd);
    errors_ = *read_file(errors_path);
    return *read_file(console_path);
  }

  PosixFileSystem host_;
  FaultInjectingFileSystem faults_;
  int exit_status_ = -1;
  std::string errors_;  // standard error of the last run
};

// The list whose reading fails is cut short there; the lists before and
// after it are read as ever.
TEST_F(InjectedFaults, ReadFailureInAListCutsThatListShort) {
  const struct {
    const char* list;
    const char* where;
    const char* line;
  } cases[] = {
      {"A.ZIP\nB.ZIP\nC.ZIP\nD.ZIP\n", "reading the second line", "2"},
      // Six bytes: only the end-of-file test after the first line reads again.
      {"A.ZIP\n", "the end-of-file test", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    put("NOVRAK.CFG", "/ADDLIST=F\n/ADDLIST=L.LST\n/ADDLIST=N\n");
    put("UPLOADS.DIR", "");
    put("F", "F1.ZIP\n");
    put("L.LST", c.list);
    put("N", "N1.ZIP\n");
    FaultInjectingFileSystem faults(host_);
    // Six reads of at most eight bytes for the configuration, one for the
    // empty master list, two for F, then the list's.
    faults.limit_reads(8);
    faults.fail_call(HostOperation::kRead, 11, EIO);
    const std::string output = run_in_process({"/B"}, faults);
    EXPECT_NE(output.find("Processing BBS list F 1   # new 1 \r\n"
                          "Processing BBS list L.LST 1 Error  57  while reading L.LST\r\n"
                          "Skipping the rest of this list\r\n"
                          "Processing BBS list N 1   # new 1 \r\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(file("NEWFILES.DIR"), "F1.ZIP\r\nA.ZIP\r\nN1.ZIP\r\n");
    EXPECT_EQ(exit_status_, 2);
    EXPECT_EQ(errors_, std::string("novrak: L.LST line ") + c.line +
                           ": Device I/O error (error 57), rest of the list skipped\n");
  }
}

// The check reads each list to its end as a run would, and names the one a
// run would cut short.
TEST_F(InjectedFaults, CheckNamesAListWhoseReadFails) {
  put("NOVRAK.CFG", "/ADDLIST=F\n/ADDLIST=L.LST\n/ADDLIST=N\n");
  put("UPLOADS.DIR", "");
  put("F", "F1.ZIP\n");
  put("L.LST", "A.ZIP\nB.ZIP\nC.ZIP\n");
  put("N", "N1.ZIP\n");
  // Six reads for the configuration, one for the empty master list, two
  // for F, then the list's.
  faults_.limit_reads(8);
  faults_.fail_call(HostOperation::kRead, 11, EIO);
  const CheckReport report = check_configuration(faults_, CommandLine{});
  EXPECT_EQ(report.text,
            "L.LST line 2: Device I/O error (error 57), rest of the list skipped\n"
            "3 lists, 1 problem\n");
  EXPECT_EQ(report.problems, 1);
}

TEST_F(InjectedFaults, CheckNamesAMasterListWhoseReadFails) {
  put("NOVRAK.CFG", "/ADDLIST=F\n");
  put("UPLOADS.DIR", "A.ZIP\nB.ZIP\nC.ZIP\n");
  put("F", "F1.ZIP\n");
  // Three reads for the configuration, then the master list's: the
  // second of them fails, in its line 2.
  faults_.limit_reads(8);
  faults_.fail_call(HostOperation::kRead, 5, EIO);
  const CheckReport report = check_configuration(faults_, CommandLine{});
  EXPECT_EQ(report.text,
            "UPLOADS.DIR line 2: Device I/O error (error 57), the run aborts\n"
            "1 list, 1 problem\n");
  EXPECT_EQ(report.problems, 1);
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

// A header line left to a list's first new entry fails as that entry would:
// a failure of the new-files list, in the scan trap. Written before the list
// is read, it fails outside the traps.
TEST_F(InjectedFaults, HeaderAboveTheFirstNewEntryFailsAsAWriteOfTheNewFiles) {
  std::string first;
  for (int i = 0; i < 46; ++i) first += "F" + std::to_string(1000 + i) + ".ZIP\n";
  put("UPLOADS.DIR", "OLD.ZIP\n");
  put("ONE.LST", first);
  put("TWO.LST", "OLD.ZIP\nF1000.ZIP\nNEW.ZIP\n");
  // 46 entries fill 506 bytes of the first block; the header's line ends it.
  for (const bool drop_empty : {true, false}) {
    SCOPED_TRACE(drop_empty);
    put("NOVRAK.CFG", std::string(drop_empty ? "/DROPEMPTY\n" : "") +
                          "/ADDLIST=ONE.LST\n/ADDLIST=TWO.LST\n/HEADER=Second\n");
    FaultInjectingFileSystem faults(host_);
    faults.fail_call(HostOperation::kWrite, 1, EIO);
    const std::string output = run_in_process({"/B"}, faults);
    if (drop_empty) {
      EXPECT_TRUE(
          output.ends_with("Processing BBS list TWO.LST 1  2  3 Error  57  while writing "
                           "NEWFILES.DIR\r\nAborting...\r\n"))
          << output;
    } else {
      EXPECT_TRUE(output.find("Processing BBS list TWO.LST\r\nDevice I/O error in line") !=
                  std::string::npos)
          << output;
    }
    EXPECT_EQ(exit_status_, 1);
  }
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

// An input linked or renamed to the new-files list's name after that name
// was checked, just before the list is opened, is found by the file opened:
// the run ends with 55 and the file is left as it was, not cut.
TEST_F(InjectedFaults, InputMovedIntoPlaceBeforeTheNewFilesListOpensIsKept) {
  const std::map<std::string, std::string> board = {{"NOVRAK.CFG", "/ADDLIST=L.LST\r\n"},
                                                    {"UPLOADS.DIR", "OLD.ZIP\r\n"},
                                                    {"L.LST", "NEW.ZIP\r\n"}};
  const struct {
    const char* label;
    const char* input;
    int (*move)(const char*, const char*);
  } cases[] = {
      {"the master list linked", "UPLOADS.DIR", link},
      {"the master list renamed", "UPLOADS.DIR", std::rename},
      {"the configuration linked", "NOVRAK.CFG", link},
      {"a BBS list linked", "L.LST", link},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& [name, bytes] : board) put_bytes(name, bytes);
    FaultInjectingFileSystem faults(host_);
    faults.before_call(HostOperation::kOpenForWrite, 1, [&] {
      ASSERT_EQ(c.move(path(c.input).c_str(), path("NEWFILES.DIR").c_str()), 0);
    });
    const std::string output = run_in_process({"/B"}, faults);
    EXPECT_TRUE(ends_with_report(output, "File already open", 0)) << output;
    EXPECT_EQ(output.find("Processing"), std::string::npos) << output;
    EXPECT_EQ(exit_status_, 1);
    EXPECT_EQ(file("NEWFILES.DIR"), board.at(c.input));
    for (const auto& [name, bytes] : board) {
      if (std::filesystem::exists(path(name))) {
        EXPECT_EQ(file(name), bytes) << name;
      }
    }
    std::filesystem::remove(path("NEWFILES.DIR"));
  }
}

// A list swapped for a link to the new-files list between two lists is
// skipped, not read while it is written.
TEST_F(InjectedFaults, ListSwappedForTheNewFilesListIsSkipped) {
  put("NOVRAK.CFG", "/ADDLIST=A.LST\n/ADDLIST=B.LST\n/HEADER=Bee\n/ADDLIST=C.LST\n");
  put("UPLOADS.DIR", "");
  put("A.LST", "A.ZIP\n");
  put("B.LST", "B.ZIP\n");
  put("C.LST", "C.ZIP\n");
  // Opened fourth, after the configuration, the master list and A.LST.
  faults_.before_call(HostOperation::kOpenForRead, 4, [&] {
    std::filesystem::remove(path("B.LST"));
    std::filesystem::create_hard_link(path("NEWFILES.DIR"), path("B.LST"));
  });
  const std::string output = run_in_process({"/B"});
  EXPECT_TRUE(
      output.ends_with("Processing BBS list A.LST 1   # new 1 \r\n"
                       "Processing BBS list B.LST not found - skipping\r\n"
                       "Processing BBS list C.LST 1   # new 1 \r\n"))
      << output;
  EXPECT_EQ(file("NEWFILES.DIR"), "A.ZIP\r\nC.ZIP\r\n");
  EXPECT_EQ(exit_status_, 2);
}

// A run lists each host directory once, for the patterns and for every name
// it opens there, whatever the case of the host's names.
TEST_F(InjectedFaults, EachDirectoryIsListedOnceInARun) {
  std::string configuration = "/ADDLIST=LISTS\\*.LST\n";
  for (int i = 0; i < 10; ++i) {
    put("lists/l" + std::to_string(i) + ".lst", "L" + std::to_string(i) + ".ZIP\n");
    configuration += "/ADDLIST=C:\\LISTS\\L" + std::to_string(i) + ".LST\n";
  }
  put("NOVRAK.CFG", configuration);
  put("UPLOADS.DIR", "");
  const std::string output = run_in_process({"/B"});
  EXPECT_NE(output.find("Processing BBS list C:\\LISTS\\L9.LST 1   # new 1 \r\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(exit_status_, 0);
  // The run's directory and LISTS.
  EXPECT_EQ(faults_.calls(HostOperation::kListDirectory), 2);
}

}  // namespace
}  // namespace novrak::testing
