// End-to-end runs whose new-files list names one of the run's own inputs, by
// any spelling or link, or a file that a list pattern matches: the run ends
// with failure 55 before the list is opened, every file stays as it was, and
// `--check` names the same problem.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using InputsKept = NovrakRun;

TEST_F(InputsKept, NewFilesListThatIsAnInputEndsTheRunWith55) {
  const std::string master = "OLD.ZIP   old\n";
  const std::string other = "NEW.ZIP   new\nOLD.ZIP   old\n";
  const struct {
    const char* label;
    std::string out_file;
    std::string link;  // a hard link made to UPLOADS.DIR, when not empty
  } cases[] = {
      {"the master list", "/OUTFILE=UPLOADS.DIR\n", ""},
      {"the master list, lower case from the root", "/outfile=c:\\uploads.dir\n", ""},
      {"a BBS list by another spelling", "/OUTFILE=C:/LISTS/./OTHER.LST  \n", ""},
      {"a BBS list with padded extension", "/OUTFILE=LISTS\\OTHER   .LST\n", ""},
      {"the configuration", "/OUTFILE=novrak.cfg\n", ""},
      {"a hard link to the master list", "/OUTFILE=COPY.DIR\n", "COPY.DIR"},
      {"a BBS list not there yet", "/OUTFILE=LATER.LST\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string configuration =
        c.out_file + "/ADDLIST=lists\\other.lst\n/HEADER=Other\n/ADDLIST=LATER.LST\n";
    put("NOVRAK.CFG", configuration);
    put("UPLOADS.DIR", master);
    put("LISTS/OTHER.LST", other);
    if (!c.link.empty()) {
      ASSERT_EQ(link(path("UPLOADS.DIR").c_str(), path(c.link).c_str()), 0);
    }
    const auto before = board();

    const ProcessResult result = run({"/B"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(ends_with_report(result.output, "File already open", 0)) << result.output;
    EXPECT_EQ(result.output.find("Processing"), std::string::npos) << result.output;
    std::string name = c.out_file.substr(c.out_file.find('=') + 1);
    name = name.substr(0, name.find_last_not_of(" \n") + 1);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(result.errors, "novrak: error 55 (File already open) while opening " + name + "\n");
    EXPECT_EQ(board(), before);
    EXPECT_EQ(file("UPLOADS.DIR"), crlf(master));
    if (!c.link.empty()) std::filesystem::remove(path(c.link));
  }
}

// Patterns never list the new-files list, so the summary counts what they
// would read; that one matches its name, there or not, is what fails.
TEST_F(InputsKept, NewFilesListMatchedByAPatternEndsTheRunWith55) {
  put("UPLOADS.DIR", "OLD.ZIP\n");
  put("LISTS/ONE.LST", "ONE.ZIP\n");
  put("CDROM/CPM/FILES.BBS", "CPM.ZIP\n");
  put("CDROM/GAMES/files.bbs", "GAMES.ZIP\n");
  put("CDROM/UTIL/FILES.BBS", "UTIL.ZIP\n");
  put("SOLO/FILES.BBS", "SOLO.ZIP\n");
  const struct {
    const char* label;
    std::string configuration;
    std::string list_count;  // in the summary
    std::string diagnostic;  // after "novrak: error 55 (File already open) while opening "
    std::string check;       // the report of --check
  } cases[] = {
      {"an existing file among three matches",
       "/ADDLIST=LISTS\\ONE.LST\n"
       "/ADDLIST=C:\\CDROM\\*\\FILES.BBS\n"
       "/HEADER=From the CD\n"
       "/OUTFILE=c:\\cdrom\\games\\files.bbs\n",
       " 3 ",
       "C:\\CDROM\\GAMES\\FILES.BBS, matched by the pattern C:\\CDROM\\*\\FILES.BBS of "
       "NOVRAK.CFG line 2",
       "NOVRAK.CFG line 2: C:\\CDROM\\GAMES\\FILES.BBS: File already open (error 55), matched "
       "by the pattern C:\\CDROM\\*\\FILES.BBS\n"
       "3 lists, 1 problem\n"},
      {"a pattern's only match",
       "/OUTFILE=SOLO\\FILES.BBS\n"
       "/ADDLIST=LISTS\\ONE.LST\n"
       "/ADDLIST=solo\\*.*\n",
       " 2 ", "SOLO\\FILES.BBS, matched by the pattern SOLO\\*.* of NOVRAK.CFG line 3",
       "SOLO\\*.*: no file matches, skipped\n"
       "NOVRAK.CFG line 3: SOLO\\FILES.BBS: File already open (error 55), matched by "
       "the pattern SOLO\\*.*\n"
       "2 lists, 2 problems\n"},
      {"a name not created yet, matched by two patterns",
       "/ADDLIST=LISTS\\*.LST\n"
       "/ADDLIST=C:\\CDROM\\CPM\\FILES.BBS\n"
       "/ADDLIST=C:/?ISTS/N*\n"
       "/OUTFILE=lists\\new.lst\n",
       " 3 ", "LISTS\\NEW.LST, matched by the pattern LISTS\\*.LST of NOVRAK.CFG line 1",
       "C:/?ISTS/N*: no file matches, skipped\n"
       "NOVRAK.CFG line 1: LISTS\\NEW.LST: File already open (error 55), matched by the "
       "pattern LISTS\\*.LST\n"
       "NOVRAK.CFG line 3: LISTS\\NEW.LST: File already open (error 55), matched by the "
       "pattern C:/?ISTS/N*\n"
       "3 lists, 3 problems\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    put("NOVRAK.CFG", c.configuration);
    const auto before = board();

    const ProcessResult result = run({"/B"});
    EXPECT_EQ(result.exit_status, 1);
    SummaryValues summary;
    summary.list_count = c.list_count;
    summary.new_files = c.diagnostic.substr(0, c.diagnostic.find(','));
    EXPECT_TRUE(result.output.starts_with(summary_text(summary))) << result.output;
    EXPECT_TRUE(ends_with_report(result.output, "File already open", 0)) << result.output;
    EXPECT_EQ(result.output.find("Processing"), std::string::npos) << result.output;
    EXPECT_EQ(result.errors,
              "novrak: error 55 (File already open) while opening " + c.diagnostic + "\n");
    EXPECT_EQ(board(), before);

    const ProcessResult check = run({"--check"});
    EXPECT_EQ(check.output, c.check);
    EXPECT_EQ(check.exit_status, 1);
    EXPECT_EQ(board(), before);
  }
}

// A file a pattern matches under a name of its own that is the new-files
// list all the same (a hard link, a link to it) is one of the pattern's lists,
// so the run refuses the new-files list as an input and writes nothing.
TEST_F(InputsKept, PatternMatchThatIsTheNewFilesListUnderAnotherNameEndsTheRunWith55) {
  const struct {
    const char* label;
    bool symbolic;
    bool only_match;
  } cases[] = {
      {"a hard link, the pattern's only match", false, true},
      {"a hard link among the matches", false, false},
      {"a link to it among the matches", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(path("LISTS"));
    put("NOVRAK.CFG", "/ADDLIST=C:\\LISTS\\*.LST\n");
    put("UPLOADS.DIR", "OLD.ZIP\n");
    put("NEWFILES.DIR", "LAST.ZIP  from the night before\n");
    if (!c.only_match) put("LISTS/A.LST", "A.ZIP\n");
    if (c.symbolic) {
      std::filesystem::create_symlink("../NEWFILES.DIR", path("LISTS/TWIN.LST"));
    } else {
      std::filesystem::create_directories(path("LISTS"));
      ASSERT_EQ(link(path("NEWFILES.DIR").c_str(), path("LISTS/TWIN.LST").c_str()), 0);
    }
    const auto before = board();

    const ProcessResult result = run({"/B"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(ends_with_report(result.output, "File already open", 0)) << result.output;
    EXPECT_EQ(result.errors, "novrak: error 55 (File already open) while opening NEWFILES.DIR\n");
    EXPECT_EQ(board(), before);

    const ProcessResult check = run({"--check"});
    EXPECT_TRUE(check.output.ends_with(
        "NEWFILES.DIR: File already open (error 55), the same file as C:\\LISTS\\TWIN.LST\n" +
        std::string(c.only_match ? "1 list" : "2 lists") + ", 1 problem\n"))
        << check.output;
    EXPECT_EQ(check.exit_status, 1);
    EXPECT_EQ(board(), before);
  }
}

// A list that reaches the new-files list only once that is created (a
// dangling link to it, a linked directory) is not read: it is skipped as a
// list that cannot be opened, and the lists around it are read.
TEST_F(InputsKept, ListThatTurnsOutToBeTheNewFilesListIsSkipped) {
  put("UPLOADS.DIR", "OLD.ZIP\n");
  put("A.LST", "A.ZIP\n");
  put("B.LST", "B.ZIP\n");
  std::filesystem::create_symlink("NEWFILES.DIR", path("LOOP.LST"));
  std::filesystem::create_directory_symlink(".", path("LOOP"));
  for (const std::string list : {"LOOP.LST", "LOOP\\NEWFILES.DIR"}) {
    SCOPED_TRACE(list);
    put("NOVRAK.CFG", "/ADDLIST=A.LST\n/ADDLIST=" + list + "\n/HEADER=Loop\n/ADDLIST=B.LST\n");
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_TRUE(
        result.output.ends_with("Processing BBS list A.LST 1   # new 1 \r\n"
                                "Processing BBS list " +
                                list +
                                " not found - skipping\r\n"
                                "Processing BBS list B.LST 1   # new 1 \r\n"))
        << result.output;
    EXPECT_EQ(result.errors, "novrak: " + list +
                                 ": File already open (error 55), reaches the new-files list "
                                 "NEWFILES.DIR, skipped\n");
    EXPECT_EQ(file("NEWFILES.DIR"), "A.ZIP\r\nB.ZIP\r\n");
    std::filesystem::remove(path("NEWFILES.DIR"));
  }
}

// A new-files list linked to an input is refused as an input (55); linked
// to any other file, as a link (75).
TEST_F(InputsKept, LinkToAnInputIsAnInputFirst) {
  put("NOVRAK.CFG", "/ADDLIST=OTHER.LST\n");
  put("UPLOADS.DIR", "OLD.ZIP\n");
  put("OTHER.LST", "NEW.ZIP\n");
  put("ELSE.TXT", "else\n");
  const struct {
    const char* target;
    const char* failure;
  } cases[] = {{"UPLOADS.DIR", "File already open"},
               {"OTHER.LST", "File already open"},
               {"ELSE.TXT", "Path/File access error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::filesystem::create_symlink(c.target, path("NEWFILES.DIR"));
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(ends_with_report(result.output, c.failure, 0)) << result.output;
    std::filesystem::remove(path("NEWFILES.DIR"));
  }
  EXPECT_EQ(file("UPLOADS.DIR"), "OLD.ZIP\r\n");
  EXPECT_EQ(file("OTHER.LST"), "NEW.ZIP\r\n");
  EXPECT_EQ(file("ELSE.TXT"), "else\r\n");
}

}  // namespace
}  // namespace novrak::testing
