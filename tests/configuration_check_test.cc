// End-to-end runs of `novrak --check`: the report on standard output, one
// line per problem and the closing count, exit status 0 or 1, nothing on
// standard error, and every file of the board as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

// Each test starts from the same small board. Its files are put with slashes and partly in lower
// case, while the configurations name them mostly with backslashes, capitals and drive C:.
class ConfigurationCheck : public NovrakRun {
 protected:
  void SetUp() override {
    put("UPLOADS.DIR", "OLD.ZIP\n");
    put("NEWFILES.DIR", "from the last run\n");
    put("LISTS/ONE.LST", "ONE.ZIP\n");
    put("CDROM/CPM/FILES.BBS", "CPM.ZIP\n");
    put("CDROM/GAMES/files.bbs", "GAMES.ZIP\n");
  }

  // Runs `arguments` and checks that it wrote nothing and left every file.
  ProcessResult check(const std::vector<std::string>& arguments) const {
    // The snapshot has to come before the run, and a test has to put its files before it calls
    // check(); otherwise the comparison would not cover them.
    const auto before = board();
    const ProcessResult result = run(arguments);
    EXPECT_EQ(board(), before);
    EXPECT_EQ(result.errors, "");
    return result;
  }
};

TEST_F(ConfigurationCheck, CleanBoard) {
  // /HEADER= and /DIRSTARTCOL= stand after the first /ADDLIST= here; ahead of it they would be
  // reported, as the next test shows.
  put("NOVRAK.CFG",
      "* the board\n/OUTCATAT=60\n/ADDLIST=LISTS\\ONE.LST\n/HEADER=One M! ONE\n"
      "/ADDLIST=C:\\CDROM\\*\\FILES.BBS\n/DIRSTARTCOL=1\n/SHARE\n");
  // The last case is a single argument that holds two words with two blanks between them, and it
  // gives the same result as separate words.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--check"},
                                                    {"--CHECK"},
                                                    {"--Check", "novrak.cfg"},
                                                    {"--check", "/B", "/share"},
                                                    {"--check  novrak.cfg"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const ProcessResult result = check(arguments);
    // ONE.LST counts once and the pattern twice, for CPM and GAMES, so 1 + 2 = 3; files.bbs
    // matches in spite of its lower case.
    EXPECT_EQ(result.output, "3 lists, 0 problems\n");
    EXPECT_EQ(result.exit_status, 0);
  }
  put("ONE.CFG", "/ADDLIST=LISTS\\ONE.LST\n");
  EXPECT_EQ(check({"--check", "one.cfg"}).output, "1 list, 0 problems\n");
}

TEST_F(ConfigurationCheck, EveryProblemIsNamed) {
  put("BAD.CFG",
      "/HEADER=Never written\n"
      "/DIRSTARTCOL=3\n"
      "/ADLIST=LISTS\\TYPO.LST\n"
      " /MASTERLIST=INDENTED.DIR\n"
      "/OUTCATAT = 60\n"
      "\t/TABBED=not a keyword line\n"
      "/OUTCATAT=40000\n"
      "/MASTERSTARTPOS=1.5%\n"
      "/MASTERLIST=C:\\BOARD\\MASTER.DIR\n"
      "/ADDLIST=LISTS\\ONE.LST\n"
      "/ADDLIST=C:\\LISTS\\GONE.LST\n"
      "/ADDLIST=C:\\CDROM\\*\\*.LST\n"
      "/ADDLIST=lists/one.lst\n"
      "/ADDLIST=C:\\CDROM\\*\\FILES.BBS\n"
      "/ADDLIST=CDROM\\GAMES\\FILES.BBS\n"
      "/OUTFILE=C:\\OUT\\NEW.DIR\n");
  const ProcessResult result = check({"--check", "bad.cfg"});
  // Problems of configuration lines come first, in line order, then the master list, the lists and
  // the new-files list. The six /ADDLIST= lines make 7 lists because the pattern for FILES.BBS
  // finds two files; the missing list, the pattern without a match and the repeated names still
  // count as one each.
  EXPECT_EQ(result.output,
            "BAD.CFG line 1: /HEADER= before the first /ADDLIST=, never used\n"
            "BAD.CFG line 2: /DIRSTARTCOL= before the first /ADDLIST=, never used\n"
            "BAD.CFG line 3: not a keyword, ignored: /ADLIST=LISTS\\TYPO.LST\n"
            "BAD.CFG line 4: not a keyword, ignored:  /MASTERLIST=INDENTED.DIR\n"
            "BAD.CFG line 5: not a keyword, ignored: /OUTCATAT = 60\n"
            "BAD.CFG line 7: Overflow (error 6)\n"
            "BAD.CFG line 8: Type mismatch (error 13)\n"
            "C:\\BOARD\\MASTER.DIR: Path not found (error 76), missing master file list\n"
            "C:\\LISTS\\GONE.LST: File not found (error 53), skipped\n"
            "C:\\CDROM\\*\\*.LST: no file matches, skipped\n"
            "LISTS/ONE.LST: the same file as LISTS\\ONE.LST, adds nothing\n"
            "CDROM\\GAMES\\FILES.BBS: the same file as C:\\CDROM\\GAMES\\FILES.BBS, adds nothing\n"
            "C:\\OUT\\NEW.DIR: Path not found (error 76), cannot be created\n"
            "7 lists, 13 problems\n");
  EXPECT_EQ(result.exit_status, 1);
}

TEST_F(ConfigurationCheck, NewFilesListThatIsAnInputOrCannotBeCreated) {
  std::filesystem::create_directories(path("OUT.DIR"));
  // The target of the link is not created, so this case covers a new-files list whose name exists
  // only as a dangling link.
  std::filesystem::create_symlink("ELSEWHERE.DIR", path("LINK.DIR"));
  const struct {
    const char* out_file;
    const char* problem;
  } cases[] = {
      {"uploads.dir", "UPLOADS.DIR: File already open (error 55), the same file as UPLOADS.DIR"},
      {"c:/lists/one.lst",
       "C:/LISTS/ONE.LST: File already open (error 55), the same file as LISTS\\ONE.LST"},
      {"ONE.CFG", "ONE.CFG: File already open (error 55), the same file as ONE.CFG"},
      {"OUT.DIR", "OUT.DIR: Path/File access error (error 75), cannot be created"},
      {"LINK.DIR", "LINK.DIR: Path/File access error (error 75), cannot be created"},
      {"A*.DIR", "A*.DIR: Bad file name (error 64), cannot be created"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out_file);
    // The configuration is rewritten for each case. In the third case it names itself as the
    // new-files list, which shows that the configuration counts as an input too.
    put("ONE.CFG", std::string("/ADDLIST=LISTS\\ONE.LST\n/OUTFILE=") + c.out_file + "\n");
    const ProcessResult result = check({"--check", "one.cfg"});
    EXPECT_EQ(result.output, std::string(c.problem) + "\n1 list, 1 problem\n");
    EXPECT_EQ(result.exit_status, 1);
  }
}

// Each list is read to its end, and the lists a run would cut short are
// named with the line where reading fails. A pipe or a device is not opened:
// the check would take a writer's data, wait for one, or never end.
TEST_F(ConfigurationCheck, ListsARunWouldCutShortAndPipesLeftUnopened) {
  const std::string long_line(40000, 'X');
  put("LONG.LST", "A.ZIP\n" + long_line + "\nB.ZIP\n");
  put("LATE.LST", "A.ZIP\n\n" + long_line);
  put("EDGE.LST", "A.ZIP\n" + std::string(32766, 'X') + "\n");
  ASSERT_EQ(mkfifo(path("PIPE.LST").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", path("ZERO.LST"));
  put("NOVRAK.CFG",
      "/ADDLIST=LISTS\\ONE.LST\n/ADDLIST=LONG.LST\n/ADDLIST=PIPE.LST\n/ADDLIST=ZERO.LST\n"
      "/ADDLIST=EDGE.LST\n/ADDLIST=LATE.LST\n");
  ProcessOptions options;
  options.timeout_seconds = 20;
  const ProcessResult result = run_with({"--check"}, options);
  EXPECT_EQ(result.output,
            "LONG.LST line 2: Illegal function call (error 5), rest of the list skipped\n"
            "LATE.LST line 3: Illegal function call (error 5), rest of the list skipped\n"
            "6 lists, 2 problems\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(file("NEWFILES.DIR"), "from the last run\r\n");
}

// The master list is read to its end too: a line that would end a run's
// indexing is named with its line, the other lists are still checked.
TEST_F(ConfigurationCheck, MasterListARunCouldNotIndex) {
  const std::string long_line(40000, 'X');
  const struct {
    std::string master;
    std::string problem;
  } cases[] = {
      {"OLD.ZIP\n" + long_line + "\nNEW.ZIP\n",
       "UPLOADS.DIR line 2: Illegal function call (error 5), the run aborts\n"},
      {"OLD.ZIP\r\n\r\n" + long_line,
       "UPLOADS.DIR line 3: Illegal function call (error 5), the run aborts\n"},
      {"OLD.ZIP\n" + std::string(32766, 'X') + "\n", ""},
      {long_line + "\x1a", "UPLOADS.DIR line 1: Illegal function call (error 5), the run aborts\n"},
  };
  put("NOVRAK.CFG", "/ADDLIST=LISTS\\ONE.LST\n/ADDLIST=GONE.LST\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    put_bytes("UPLOADS.DIR", c.master);
    const ProcessResult result = check({"--check"});
    EXPECT_EQ(result.output, c.problem +
                                 "GONE.LST: File not found (error 53), skipped\n"
                                 "2 lists, " +
                                 (c.problem.empty() ? "1 problem\n" : "2 problems\n"));
    EXPECT_EQ(result.exit_status, 1);
  }
}

// A master list fed through a pipe is left unopened as well: opening it
// would wait for its writer, and closing it unread would break that writer.
TEST_F(ConfigurationCheck, MasterListThatIsAPipeIsLeftUnopened) {
  std::filesystem::remove(path("UPLOADS.DIR"));
  ASSERT_EQ(mkfifo(path("UPLOADS.DIR").c_str(), 0600), 0);
  put("NOVRAK.CFG", "/ADDLIST=LISTS\\ONE.LST\n");
  ProcessOptions options;
  options.timeout_seconds = 5;
  const ProcessResult result = run_with({"--check"}, options);
  EXPECT_EQ(result.output, "1 list, 0 problems\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.errors, "");
}

TEST_F(ConfigurationCheck, MissingConfigurationIsTheOnlyProblem) {
  const ProcessResult result = check({"--check", "/B", "none.cfg"});
  // The count is 0 lists because without a configuration there is no /ADDLIST= line to read.
  EXPECT_EQ(result.output,
            "NONE.CFG: File not found (error 53), missing configuration file\n"
            "0 lists, 1 problem\n");
  EXPECT_EQ(result.exit_status, 1);
}

// A problem copies names and lines as they stand but for their control
// bytes, so each problem is one line and no escape sequence reaches the
// terminal.
TEST_F(ConfigurationCheck, ControlBytesOfAProblemAreEscaped) {
  // Byte 7f is escaped and e9 is kept; the tab comes out as \t, while 01 takes the hexadecimal
  // form.
  put("NOVRAK.CFG", "/ADLIST=\x1b[2J\x7f\xe9\n/ADDLIST=A\x01\tB.LST\n");
  const ProcessResult result = check({"--check"});
  EXPECT_EQ(result.output,
            "NOVRAK.CFG line 1: not a keyword, ignored: /ADLIST=\\x1b[2J\\x7f\xe9\n"
            "A\\x01\\tB.LST: Bad file name (error 64), skipped\n"
            "1 list, 2 problems\n");
  EXPECT_EQ(result.exit_status, 1);
}

// Only "--check" as the first word asks for a check.
TEST_F(ConfigurationCheck, OtherCommandLinesAreRuns) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--checks"}, {"/B", "--check"}, {"-check"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    // This calls run() and not check(), because a missing configuration also puts a line on
    // standard error, which check() requires to be empty.
    const ProcessResult result = run(arguments);
    EXPECT_TRUE(result.output.starts_with("Missing configuration file ")) << result.output;
    EXPECT_EQ(result.exit_status, 1);
  }
}

}  // namespace
}  // namespace novrak::testing
