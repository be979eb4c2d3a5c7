// End-to-end runs of the main job: configuration, summary, indexing, the
// comparison of each list, headers and category codes, in stream mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using MainJob = NovrakRun;

// A list line with `code` in the three columns from `column` on.
std::string with_code(std::string line, std::size_t column, std::string_view code) {
  // Cuts a longer line as well as padding a shorter one: for column 40 it leaves 39 characters,
  // and a three-letter code fills columns 40 to 42. The column counts from 1; a 0 would wrap
  // around to a huge size.
  line.resize(column - 1, ' ');
  return line + std::string(code);
}

TEST_F(MainJob, EmptyConfigurationIndexesMasterAndCreatesEmptyNewFiles) {
  put("NOVRAK.CFG", "");
  // The empty line at the end is counted too, so the counters run to 3.
  put("UPLOADS.DIR", "A.ZIP\nB.ZIP\n\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(result.output, summary_text() + "\r\nIndexing UPLOADS.DIR 1  2  3 \r\n");
  // An empty text, not std::nullopt: the file is created even when no list is configured.
  EXPECT_EQ(file("NEWFILES.DIR"), "");
  EXPECT_EQ(result.exit_status, 0);
}

TEST_F(MainJob, RealisticRunWithHeadersCategoryAndMissingList) {
  // The file is found although its name is in lower case, and the summary shows it in upper case.
  // The line that begins with '*' sets nothing.
  put("novrak.cfg",
      "* Lists from the other boards\n"
      "/masterlist=uploads.dir\n"
      "/addlist=bbs1.lst\n"
      "/header=Files from Board One M! C:\\LISTS\\BOARD1.LST\n"
      "/addlist=missing.lst\n"
      "/header=never written\n"
      "/addlist=lists\\bbs2.lst\n"
      "/dirstartcol=3\n"
      "/header=Board two\n"
      "/outcatat=40\n");
  // The master list mixes both layouts, a dotted name and a name with its extension in a column of
  // its own. Both give the same key, so FOO ZIP here makes FOO.ZIP in bbs1.lst old.
  put("uploads.dir",
      "EDITOR.EXE    12345  01-02-93  A text editor\n"
      "FOO      ZIP    987  1-01-90  Foo archive\n");
  // Ten lines, two of them new: NEWTOOL.ZIP and GAME.ZIP. The rest are no entries, stand in the
  // master list or, like the last line, repeat a name from further up.
  put("bbs1.lst",
      "Board One file list\n"
      "=====\n"
      "EDITOR.EXE    12345  01-02-93  A text editor\n"
      "NEWTOOL.ZIP     555  02-02-94  A new tool with a long description here\n"
      " continued description\n"
      "| more description\n"
      "foo      zip    987  lower case is no entry\n"
      "FOO.ZIP         987  same name, dotted\n"
      "GAME     ZIP    100  a new game\n"
      "NEWTOOL.ZIP     555  again\n");
  // With start column 3 the first two characters are skipped, whatever they are: "xxGAME.ZIP" is
  // GAME.ZIP, already known from the first list, where its extension stands in a separate column.
  put("lists/bbs2.lst",
      "--Board two\n"
      "  NEWTOOL.ZIP   555  seen in board one\n"
      "  ZIPPER   EXE 4000  a zipper\n"
      "xxGAME.ZIP\n"
      "\n");
  const ProcessResult result = run({"/B"});

  SummaryValues values;
  values.list_count = " 3 ";
  values.category = " 40 ";
  EXPECT_EQ(result.output,
            summary_text(values) +
                "\r\nIndexing UPLOADS.DIR 1  2 \r\n"
                "Processing BBS list BBS1.LST 1  2  3  4  5  6  7  8  9  10   # new 2 \r\n"
                "Processing BBS list MISSING.LST not found - skipping\r\n"
                "Processing BBS list LISTS\\BBS2.LST 1  2  3  4  5   # new 1 \r\n");
  // BOA comes from BOARD1, the base name after M! in the first header. The second header has no
  // M!, so ZIPPER is written whole in spite of /OUTCATAT=40; the header of the missing list does
  // not appear.
  EXPECT_EQ(file("NEWFILES.DIR"),
            " FILES FROM BOARD ONE M! C:\\LISTS\\BOARD1.LST\r\n" +
                with_code("NEWTOOL.ZIP     555  02-02-94  A new tool with a long description here",
                          40, "BOA") +
                "\r\n" + with_code("GAME     ZIP    100  a new game", 40, "BOA") +
                "\r\n"
                " BOARD TWO\r\n"
                "ZIPPER   EXE 4000  a zipper\r\n");
  EXPECT_EQ(result.exit_status, 2);
}

TEST_F(MainJob, CategoryCodeColumns) {
  // The last case, for example, keeps nine characters before column 10: "NEW.ZIP" gets two blanks
  // of padding and three of code, and "LONGER.ZIP" loses its P.
  const struct {
    const char* config;
    const char* expected;
  } cases[] = {
      // Start column 5, category column 40: cut, padded to 39, then the code.
      {"/ADDLIST=L.LST\n/HEADER=H M! ABC.LST\n/DIRSTARTCOL=5\n/OUTCATAT=40\n",
       " H M! ABC.LST\r\n"
       "NEW.ZIP                                ABC\r\n"
       "LONGER.ZIP  with a description that runABC\r\n"},
      // Category column 1: the code alone.
      {"/ADDLIST=L.LST\n/HEADER=H M! ABC.LST\n/DIRSTARTCOL=5\n/OUTCATAT=1\n",
       " H M! ABC.LST\r\nABC\r\nABC\r\n"},
      // No marker: lines as they are from the start column on.
      {"/ADDLIST=L.LST\n/HEADER=PLAIN\n/DIRSTARTCOL=5\n/OUTCATAT=40\n",
       " PLAIN\r\nNEW.ZIP\r\nLONGER.ZIP  with a description that runs past column forty\r\n"},
      // A marker, but no category column: no code.
      {"/ADDLIST=L.LST\n/HEADER=H M! ABC.LST\n/DIRSTARTCOL=5\n",
       " H M! ABC.LST\r\nNEW.ZIP\r\nLONGER.ZIP  with a description that runs past column "
       "forty\r\n"},
      // A base name that ends before it starts: a present code of blanks.
      {"/ADDLIST=L.LST\n/HEADER=H M! C:\\OLD.DIR\\X.LST\n/DIRSTARTCOL=5\n/OUTCATAT=10\n",
       " H M! C:\\OLD.DIR\\X.LST\r\nNEW.ZIP     \r\nLONGER.ZI   \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    put("NOVRAK.CFG", c.config);
    put("UPLOADS.DIR", "");
    put("L.LST",
        "1234NEW.ZIP\n"
        "1234LONGER.ZIP  with a description that runs past column forty\n");
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(file("NEWFILES.DIR"), c.expected);
    EXPECT_EQ(result.exit_status, 0);
  }
}

TEST_F(MainJob, NamesSeenBeforeAreOld) {
  put("NOVRAK.CFG",
      "/ADDLIST=ONE.LST\n/HEADER=ONE\n/ADDLIST=TWO.LST\n/ADDLIST=ONE.LST\n/HEADER=AGAIN\n");
  // A name is old once any earlier line of the run gave it, in the master
  // list or in a list; TOOL040.ZIP is a name of its own.
  put("UPLOADS.DIR", "GAME993.ZIP\nGAME993.ZIP\n");
  put("ONE.LST", "TOOL040.ZIP\nFIRST.ZIP\nFIRST.ZIP\nBOTH.ZIP\n");
  put("TWO.LST", "BOTH.ZIP\nSECOND.ZIP\nFIRST.ZIP\n");
  const ProcessResult result = run({"/B"});
  // TWO.LST has no header, so SECOND.ZIP follows the entries of ONE.LST directly. AGAIN is written
  // although its list brings nothing new: a header does not wait for a new entry.
  EXPECT_EQ(file("NEWFILES.DIR"),
            " ONE\r\nTOOL040.ZIP\r\nFIRST.ZIP\r\nBOTH.ZIP\r\nSECOND.ZIP\r\n AGAIN\r\n");
  SummaryValues values;
  // ONE.LST counts twice: a list named again is processed again.
  values.list_count = " 3 ";
  EXPECT_EQ(result.output, summary_text(values) +
                               "\r\nIndexing UPLOADS.DIR 1  2 \r\n"
                               "Processing BBS list ONE.LST 1  2  3  4   # new 3 \r\n"
                               "Processing BBS list TWO.LST 1  2  3   # new 1 \r\n"
                               "Processing BBS list ONE.LST 1  2  3  4   # new 0 \r\n");
}

TEST_F(MainJob, EmptyListAndNoLists) {
  put("NOVRAK.CFG", "/ADDLIST=EMPTY.LST\n/HEADER=HDR\n");
  put("UPLOADS.DIR", "");
  put("EMPTY.LST", "");
  const ProcessResult result = run({"/B"});
  SummaryValues values;
  values.list_count = " 1 ";
  // Without lines there are no counters, and the count of new entries still follows.
  EXPECT_EQ(result.output, summary_text(values) +
                               "\r\nIndexing UPLOADS.DIR\r\n"
                               "Processing BBS list EMPTY.LST  # new 0 \r\n");
  EXPECT_EQ(file("NEWFILES.DIR"), " HDR\r\n");
}

TEST_F(MainJob, ProgressCountersFollowTheFitRuleInAStream) {
  put("NOVRAK.CFG", "");
  std::string master;
  // Counters take their digits and two blanks: 1 to 9 use 27 columns and 10 to 17 use 32, so the
  // row reaches 20 + 27 + 32 = 79. 18 needs four more and opens the next row.
  for (int i = 0; i < 25; ++i) master += "X\n";
  put("UPLOADS.DIR", master);
  const ProcessResult result = run({"/B"});
  // "Indexing UPLOADS.DIR" ends in column 20; counters fill the row to 80.
  EXPECT_EQ(result.output, summary_text() +
                               "\r\nIndexing UPLOADS.DIR 1  2  3  4  5  6  7  8  9  10  11  12  13 "
                               " 14  15  16  17 \r\n 18  19  20  21  22  23  24  25 \r\n");
}

TEST_F(MainJob, ManyListsInAStreamKeepTheirCounterColumn) {
  std::string config;
  for (int i = 0; i < 100; ++i) config += "/ADDLIST=L.LST\n";
  put("NOVRAK.CFG", config);
  put("UPLOADS.DIR", "");
  put("L.LST", "A.ZIP\n");
  const ProcessResult result = run({"/B"});
  std::string expected_lists = "Processing BBS list L.LST 1   # new 1 \r\n";
  // The index lasts for the whole run, so A.ZIP is new in the first pass and old in the other 99.
  for (int i = 1; i < 100; ++i) expected_lists += "Processing BBS list L.LST 1   # new 0 \r\n";
  SummaryValues values;
  values.list_count = " 100 ";
  EXPECT_EQ(result.output, summary_text(values) + "\r\nIndexing UPLOADS.DIR\r\n" + expected_lists);
  EXPECT_EQ(result.exit_status, 0);
}

TEST_F(MainJob, OutputAndMasterNamesFromConfiguration) {
  put("MY.CFG",
      "/MASTERLIST=C:\\BOARD\\FILES.BBS\n/OUTFILE=\\OUT\\NEW.TXT\n/ADDLIST=L.LST\n"
      "/MASTERSTARTPOS=3\n");
  put("BOARD/FILES.BBS", "  OLD.ZIP\n");
  put("L.LST", "OLD.ZIP\nNEW.ZIP\n");
  std::filesystem::create_directory(path("OUT"));
  const ProcessResult result = run({"my.cfg /b"});
  SummaryValues values;
  // The name keeps the blank that stands before /b in the single argument.
  values.configuration = "MY.CFG ";
  values.master = "C:\\BOARD\\FILES.BBS";
  values.start_column = " 3 ";
  values.list_count = " 1 ";
  values.new_files = "\\OUT\\NEW.TXT";
  EXPECT_EQ(result.output, summary_text(values) +
                               "\r\nIndexing C:\\BOARD\\FILES.BBS 1 \r\n"
                               "Processing BBS list L.LST 1  2   # new 1 \r\n");
  EXPECT_EQ(file("OUT/NEW.TXT"), "NEW.ZIP\r\n");
  EXPECT_FALSE(file_exists(path("NEWFILES.DIR")));
}

}  // namespace
}  // namespace novrak::testing
