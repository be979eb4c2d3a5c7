// End-to-end runs with wildcards in /ADDLIST=: a directory tree of lists with
// names that match, names no DOS name reaches (long names, four-letter
// extensions), directories named like files, and the run's own files.
#include <gtest/gtest.h>

#include <filesystem>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

// gtest makes a new fixture and calls SetUp for each test, so the tree is the same every time. The
// entry names all differ, so a line in NEWFILES.DIR tells which list was read.
class ListPatterns : public NovrakRun {
 protected:
  // Each list holds one entry from column 3, described by the list's name.
  void list(const std::string& name, std::string entry) const {
    // Padded to 14, so the description starts in column 15 once the two leading blanks are cut. A
    // category column of 30 then leaves 29 characters: 14 of entry and 15 of name, as in
    // "CDROM/CPM/FILES" before "CDR".
    entry.resize(14, ' ');
    put(name, "  " + entry + name + "\n");
  }

  void SetUp() override {
    put("UPLOADS.DIR", "OLD.ZIP\n");
    list("CDROM/CPM/FILES.BBS", "CPM.ZIP");
    list("CDROM/CPMHELP/files.bbs", "CPMHELP.ZIP");
    list("CDROM/games/Files.Bbs", "GAMES.ZIP");
    list("CDROM/LongDirectoryName/FILES.BBS", "LONGDIR.ZIP");
    list("CDROM/FILES.BBS", "TOP.ZIP");                    // a file where directories are matched
    list("CDROM/OLD/FILES.BBS/INSIDE.LST", "INSIDE.ZIP");  // a directory named like a file
    std::filesystem::create_directories(path("CDROM/EMPTY"));
    list("LISTS/A.LST", "A.ZIP");
    list("LISTS/a.lst", "LOWER.ZIP");  // the same DOS name as A.LST
    list("LISTS/A-B.LST", "A-B.ZIP");
    list("LISTS/A_B.LST", "A_B.ZIP");
    list("LISTS/LongFileName.lst", "LONG.ZIP");
    list("LISTS/X.LSTX", "FOURTH.ZIP");
    list("LISTS/README", "README.ZIP");
    // Fits *.LST by name, but is a directory and so must not turn up among the lists.
    std::filesystem::create_directories(path("LISTS/SUB.LST"));
  }
};

TEST_F(ListPatterns, MatchesInOrderWithTheirHeadersAndColumns) {
  // /HEADER and /DIRSTARTCOL belong to the /ADDLIST above them, and a pattern passes both on to
  // each of its matches. The second pattern has no header, so its lists get neither a header line
  // nor a code, although /OUTCATAT holds for the whole run.
  put("NOVRAK.CFG",
      "/OUTCATAT=30\n"
      "/ADDLIST=C:\\CDROM\\*\\FILES.BBS\n"
      "/HEADER=From the CD M! CDROM\n"
      "/DIRSTARTCOL=3\n"
      "/ADDLIST=lists\\*.lst\n"
      "/DIRSTARTCOL=3\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.errors, "");
  SummaryValues summary;
  summary.list_count = " 6 ";
  summary.category = " 30 ";
  EXPECT_EQ(result.output, summary_text(summary) +
                               "\r\n"
                               "Indexing UPLOADS.DIR 1 \r\n"
                               "Processing BBS list C:\\CDROM\\CPM\\FILES.BBS 1   # new 1 \r\n"
                               "Processing BBS list C:\\CDROM\\CPMHELP\\FILES.BBS 1   # new 1 \r\n"
                               "Processing BBS list C:\\CDROM\\GAMES\\FILES.BBS 1   # new 1 \r\n"
                               "Processing BBS list C:\\LISTS\\A-B.LST 1   # new 1 \r\n"
                               "Processing BBS list C:\\LISTS\\A.LST 1   # new 1 \r\n"
                               "Processing BBS list C:\\LISTS\\A_B.LST 1   # new 1 \r\n");
  // A.ZIP appears and LOWER.ZIP does not: of A.LST and a.lst, which share a DOS name, the
  // upper-case file is the one read.
  EXPECT_EQ(file("NEWFILES.DIR"),
            " FROM THE CD M! CDROM\r\n"
            "CPM.ZIP       CDROM/CPM/FILESCDR\r\n"
            " FROM THE CD M! CDROM\r\n"
            "CPMHELP.ZIP   CDROM/CPMHELP/fCDR\r\n"
            " FROM THE CD M! CDROM\r\n"
            "GAMES.ZIP     CDROM/games/FilCDR\r\n"
            "A-B.ZIP       LISTS/A-B.LST\r\n"
            "A.ZIP         LISTS/A.LST\r\n"
            "A_B.ZIP       LISTS/A_B.LST\r\n");
}

TEST_F(ListPatterns, EveryNameAndNamesWithoutExtension) {
  // A lone * means the same as *.*, while *. with nothing after the dot takes only names without
  // an extension. In A?B.* the B must be the third character, so A.LST is left out.
  const struct {
    const char* pattern;
    std::vector<std::string> lists;
  } cases[] = {
      {"LISTS\\*.*", {"A-B.LST", "A.LST", "A_B.LST", "README"}},
      {"LISTS\\*", {"A-B.LST", "A.LST", "A_B.LST", "README"}},
      {"LISTS\\*.", {"README"}},
      {"LISTS\\README.*", {"README"}},
      {"LISTS\\?.LST", {"A.LST"}},
      {"LISTS\\A?B.*", {"A-B.LST", "A_B.LST"}},
      {"LISTS\\*.LSTX", {"A-B.LST", "A.LST", "A_B.LST"}},  // an extension keeps 3 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    put("NOVRAK.CFG", std::string("/ADDLIST=") + c.pattern + "\n/DIRSTARTCOL=3\n");
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(result.exit_status, 0);
    std::string expected;
    for (const std::string& list : c.lists) {
      expected += "Processing BBS list C:\\LISTS\\" + list + " 1   # new 1 \r\n";
    }
    // Anchoring the expected lines right behind the indexing line catches an extra match as well
    // as a missing one, without spelling out the summary.
    EXPECT_TRUE(result.output.ends_with("Indexing UPLOADS.DIR 1 \r\n" + expected)) << result.output;
  }
}

// The configuration and the master list are never matches; a pattern left
// without a list is skipped as not found. (A pattern that matches the
// new-files list's name ends the run: see NewFilesListMatchedByAPattern.)
TEST_F(ListPatterns, RunsOwnFilesNeverMatch) {
  std::filesystem::create_directories(path("OUT"));
  put("OTHER.DIR", "OTHER.ZIP\n");
  put("NOVRAK.CFG",
      "/OUTFILE=OUT\\NEWFILES.DIR\n"
      "/ADDLIST=*.DIR\n"
      "/ADDLIST=*.CFG\n"
      "/ADDLIST=C:\\NOWHERE\\*.LST\n"
      "/ADDLIST=LISTS\\*.ZIP\n"
      "/ADDLIST=C:\\CDROM\\EMPTY\\*.*\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(result.exit_status, 2);
  SummaryValues summary;
  summary.list_count = " 5 ";
  summary.new_files = "OUT\\NEWFILES.DIR";
  EXPECT_EQ(result.output,
            summary_text(summary) +
                "\r\n"
                "Indexing UPLOADS.DIR 1 \r\n"
                "Processing BBS list C:\\OTHER.DIR 1   # new 1 \r\n"
                "Processing BBS list *.CFG not found - skipping\r\n"
                "Processing BBS list C:\\NOWHERE\\*.LST not found - skipping\r\n"
                "Processing BBS list LISTS\\*.ZIP not found - skipping\r\n"
                "Processing BBS list C:\\CDROM\\EMPTY\\*.* not found - skipping\r\n");
  EXPECT_EQ(result.errors,
            "novrak: *.CFG: no file matches, skipped\n"
            "novrak: C:\\NOWHERE\\*.LST: no file matches, skipped\n"
            "novrak: LISTS\\*.ZIP: no file matches, skipped\n"
            "novrak: C:\\CDROM\\EMPTY\\*.*: no file matches, skipped\n");
  EXPECT_EQ(file("OUT/NEWFILES.DIR"), "OTHER.ZIP\r\n");
  EXPECT_EQ(file("UPLOADS.DIR"), "OLD.ZIP\r\n");
}

// 32,767 lists after expansion are accepted; one more ends the run with 6
// before the summary.
TEST_F(ListPatterns, AtMost32767ListsAfterExpansion) {
  // 32,760 lists named, and 4 + 3 matches.
  std::string lines;
  for (int i = 0; i < 32760; ++i) lines += "/ADDLIST=LISTS\\A.LST\n";
  // The extra list brings the sum to 32760 + 1 + 4 + 3 = 32768, one past the largest signed 16-bit
  // number. Neither the named lists nor a pattern passes the limit alone, so the check has to
  // cover the sum after expansion.
  for (const auto& [extra, status] : {std::pair{"", 0}, std::pair{"/ADDLIST=GONE.LST\n", 1}}) {
    SCOPED_TRACE(status);
    put("NOVRAK.CFG", lines + extra + "/ADDLIST=LISTS\\*.*\n/ADDLIST=C:\\CDROM\\*\\FILES.BBS\n");
    ProcessOptions options;
    options.timeout_seconds = 240;
    const ProcessResult result = run_with({"/B"}, options);
    EXPECT_EQ(result.exit_status, status);
    if (status == 0) {
      EXPECT_NE(result.output.find("# of file lists to process .... 32767 \r\n"),
                std::string::npos);
    } else {
      EXPECT_EQ(result.output.find("NOVRAK version"), std::string::npos);
      EXPECT_TRUE(ends_with_report(result.output, "Overflow", 0)) << result.output;
    }
  }
}

// The lists a run reads, in order, by the names it shows them under.
std::vector<std::string> lists_read(const std::string& output) {
  static constexpr std::string_view kProcessing = "Processing BBS list ";
  std::vector<std::string> lists;
  for (std::size_t at = output.find(kProcessing); at != std::string::npos;
       at = output.find(kProcessing, at + 1)) {
    const std::size_t start = at + kProcessing.size();
    lists.push_back(output.substr(start, output.find(' ', start) - start));
  }
  return lists;
}

// Areas at several depths, mixed case, a directory named like a file, links
// back up the tree and a link to a sibling.
class AnyDirectories : public ListPatterns {
 protected:
  void SetUp() override {
    ListPatterns::SetUp();
    list("CD/FILES.BBS", "TOP.ZIP");
    list("CD/b/FILES.BBS", "B.ZIP");
    list("CD/a/Files.bbs", "A.ZIP");
    list("CD/a/deep/x/y/files.bbs", "DEEP.ZIP");
    list("CD/c/FILES.BBS/FILES.BBS", "INSIDE.ZIP");
    list("CD/LongDirectoryName/FILES.BBS", "LONG.ZIP");
    std::filesystem::create_directory_symlink("..", path("CD/a/LOOP"));
    std::filesystem::create_directory_symlink(".", path("CD/a/deep/SELF"));
    std::filesystem::create_directory_symlink("b", path("CD/LINKB"));
  }
};

TEST_F(AnyDirectories, EveryDirectoryOnceDepthFirst) {
  put("NOVRAK.CFG", "/ADDLIST=c:\\cd\\**\\files.bbs\n/DIRSTARTCOL=3\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(result.exit_status, 0);
  // The link to B reaches a file already read; the links up are not entered.
  EXPECT_EQ(lists_read(result.output),
            (std::vector<std::string>{"C:\\CD\\FILES.BBS", "C:\\CD\\A\\FILES.BBS",
                                      "C:\\CD\\A\\DEEP\\X\\Y\\FILES.BBS", "C:\\CD\\B\\FILES.BBS",
                                      "C:\\CD\\C\\FILES.BBS\\FILES.BBS"}))
      << result.output;
  EXPECT_EQ(file("NEWFILES.DIR"),
            "TOP.ZIP       CD/FILES.BBS\r\n"
            "A.ZIP         CD/a/Files.bbs\r\n"
            "DEEP.ZIP      CD/a/deep/x/y/files.bbs\r\n"
            "B.ZIP         CD/b/FILES.BBS\r\n"
            "INSIDE.ZIP    CD/c/FILES.BBS/FILES.BBS\r\n");
}

TEST_F(AnyDirectories, CheckCountsTheListsFound) {
  put("NOVRAK.CFG",
      "/ADDLIST=C:\\CD\\**\\FILES.BBS\n/ADDLIST=C:\\CD\\**\n/ADDLIST=C:\\CD\\**\\*.*.*\n");
  const ProcessResult result = run({"--check"});
  EXPECT_EQ(result.output,
            "C:\\CD\\**\\*.*.*: Bad file name (error 64), cannot be expanded\n"
            "C:\\CD\\**: no file matches, skipped\n"
            "7 lists, 2 problems\n");
  EXPECT_EQ(result.exit_status, 1);
}

// "**" stands for at most 32 directories.
TEST_F(AnyDirectories, ThirtyTwoDirectoriesDeepAtMost) {
  std::string deep = "DEEP";
  for (int depth = 1; depth <= 33; ++depth) {
    deep += "/A";
    if (depth >= 32) list(deep + "/X.LST", "X" + std::to_string(depth) + ".ZIP");
  }
  put("NOVRAK.CFG", "/ADDLIST=C:\\DEEP\\**\\X.LST\n/DIRSTARTCOL=3\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(lists_read(result.output).size(), 1u) << result.output;
  EXPECT_NE(file("NEWFILES.DIR")->find("X32.ZIP"), std::string::npos);
  EXPECT_EQ(file("NEWFILES.DIR")->find("X33.ZIP"), std::string::npos);
}

// Each pair of configurations reads the same lists in the same order.
TEST_F(AnyDirectories, SameListsAsPatternsWithout) {
  const struct {
    const char* with;
    const char* without;
  } cases[] = {
      {"C:\\CDROM\\**\\FILES.BBS", "C:\\CDROM\\FILES.BBS\n/ADDLIST=C:\\CDROM\\*\\FILES.BBS"},
      {"LISTS\\**\\*.LST", "LISTS\\*.LST"},
      {"C:\\CD\\**\\Y\\FILES.BBS", "C:\\CD\\A\\DEEP\\X\\Y\\FILES.BBS"},
      {"C:\\CD\\**\\X\\**\\FILES.BBS", "C:\\CD\\A\\DEEP\\X\\Y\\FILES.BBS"},
      {"C:\\CD\\A**\\FILES.BBS", "C:\\CD\\A*\\FILES.BBS"},  // two '*' inside a name
      {"C:\\CD\\**", "C:\\CD\\NONE.*"},                     // "**" names no file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.with);
    put("NOVRAK.CFG", std::string("/ADDLIST=") + c.with + "\n");
    const std::vector<std::string> with = lists_read(run({"/B"}).output);
    put("NOVRAK.CFG", std::string("/ADDLIST=") + c.without + "\n");
    const std::vector<std::string> without = lists_read(run({"/B"}).output);
    EXPECT_EQ(with.size(), without.size());
    for (std::size_t i = 0; i < with.size() && i < without.size(); ++i) {
      if (with[i].find('*') == std::string::npos) {
        EXPECT_EQ(with[i], without[i]);
      }
    }
  }
}

// A pattern that is a bad name, or that expands to more lists than the table
// holds, ends the run before the summary.
TEST_F(ListPatterns, PatternFailuresEndTheRun) {
  std::filesystem::create_directories(path("D"));
  list("D/X.LST", "X.ZIP");
  for (int i = 0; i < 12; ++i) {
    std::filesystem::create_directory_symlink(".", path("D/L" + std::to_string(i)));
  }
  const struct {
    const char* pattern;
    const char* report;
  } cases[] = {
      {"C:\\*.*.*", "Bad file name"},
      {"C:\\?????????.LST", "Bad file name"},
      {"C:\\LISTS\\..\\..\\*.LST", "Bad file name"},
      // 248,832 matches of one file under as many names.
      {"C:\\D\\*\\*\\*\\*\\*\\X.LST", "Overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    put("NOVRAK.CFG", std::string("/ADDLIST=") + c.pattern + "\n");
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.output.find("NOVRAK version"), std::string::npos);
    EXPECT_TRUE(ends_with_report(result.output, c.report, 0)) << result.output;
  }
}

}  // namespace
}  // namespace novrak::testing
