// End-to-end runs on lists as real boards write them: names followed by tabs,
// dotted names followed by one blank and a size, files that open with a
// byte-order mark, descriptions over several lines (/MULTILINE) and names in
// lower case (/ANYCASE).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using RealLists = NovrakRun;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A list whose names are followed by tabs, compared with a master list in the
// directory-listing layout: the tab ends the name like a blank, and the lines
// are written with their tabs.
TEST_F(RealLists, TabSeparatedListAgainstAMasterInAnotherLayout) {
  put("NOVRAK.CFG", "/ADDLIST=TABS.LST\n");
  put("UPLOADS.DIR",
      "ASM      COM     1234  01-02-90\n"
      "EDITOR   EXE    45678  03-12-95\n");
  put("TABS.LST",
      "ASM.COM\t\tCB A8\n"
      "EDITOR.EXE\t45678\tFull-screen editor\n"
      "NEWTOOL.ZIP\t\t9876\tA new tool\n"
      "\tINDENTED.ZIP\n"
      "FOO\tZIP\t1\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(file("NEWFILES.DIR"), "NEWTOOL.ZIP\t\t9876\tA new tool\r\nFOO\tZIP\t1\r\n");
  EXPECT_TRUE(result.output.ends_with("Processing BBS list TABS.LST 1  2  3  4  5   # new 2 \r\n"))
      << result.output;
  EXPECT_EQ(result.exit_status, 0);
}

// A directory listing aligned with tabs has no extension where the listing
// layout looks for it: 'FOO', tab, 'ZIP' is the name 'FOO.' and matches only
// itself.
TEST_F(RealLists, TabAlignedListingNamesHaveNoExtension) {
  put("NOVRAK.CFG", "/ADDLIST=A.LST\n/ADDLIST=B.LST\n");
  put("UPLOADS.DIR", "FOO.ZIP\n");
  put("A.LST", "FOO\tZIP\t1\n");
  put("B.LST", "FOO\tARC\t2\nFOO.\n");
  run({"/B"});
  EXPECT_EQ(file("NEWFILES.DIR"), "FOO\tZIP\t1\r\n");
}

// A dotted name ends at its first blank, so a size one blank after it is no
// part of the name and both layouts of a name meet.
TEST_F(RealLists, DottedNamesFollowedByOneBlankAndASize) {
  put("NOVRAK.CFG", "/ADDLIST=SIZES.LST\n");
  put("UPLOADS.DIR",
      "FOO      ZIP     987  1-01-90\n"
      "ABCDEF.ZIP     12  2-02-91\n"
      "ABCDE.ZIP\n");
  put("SIZES.LST",
      "FOO.ZIP 987\n"
      "ABCDEF.ZIP 12\n"
      "ABCDE.ZIP ab a description\n"
      "FOO.ZIP a description\n"
      "NEWER.ZIP 4321 a new file\n"
      "NEWER.ZIP 1 the same file again\n"
      "AB CD.X\n");
  run({"/B"});
  EXPECT_EQ(file("NEWFILES.DIR"), "NEWER.ZIP 4321 a new file\r\nAB CD.X\r\n");
}

// A byte-order mark that opens the configuration, the master list or a BBS
// list is dropped: the first line is read as if it were not there, and the
// mark is neither counted nor written.
TEST_F(RealLists, ByteOrderMarkInEachKindOfFile) {
  put("BOARD.CFG", std::string(kBom) + "/MASTERLIST=MY.DIR\n/ADDLIST=L.LST\n");
  put("MY.DIR", std::string(kBom) + "OLD.ZIP\n");
  put("L.LST", std::string(kBom) + "FIRST.ZIP  the first line\nOLD.ZIP\n");
  const ProcessResult result = run({"/B", "BOARD.CFG"});
  SummaryValues values;
  values.configuration = "BOARD.CFG";
  values.master = "MY.DIR";
  values.list_count = " 1 ";
  EXPECT_EQ(result.output, summary_text(values) +
                               "\r\nIndexing MY.DIR 1 \r\n"
                               "Processing BBS list L.LST 1  2   # new 1 \r\n");
  EXPECT_EQ(file("NEWFILES.DIR"), "FIRST.ZIP  the first line\r\n");
}

// A file of the mark alone has no lines; the mark and CR LF make one empty
// line; a mark anywhere but at the start is ordinary text, here part of a
// name.
TEST_F(RealLists, ByteOrderMarkAloneOrLater) {
  put("NOVRAK.CFG", "/ADDLIST=ALONE.LST\n/ADDLIST=EMPTY.LST\n/ADDLIST=LATER.LST\n");
  put_bytes("UPLOADS.DIR", kBom);
  put_bytes("ALONE.LST", kBom);
  put_bytes("EMPTY.LST", std::string(kBom) + "\r\n");
  put("LATER.LST", "ONE.ZIP\n" + std::string(kBom) + "TWO.ZIP\n");
  const ProcessResult result = run({"/B"});
  EXPECT_TRUE(
      result.output.ends_with("\r\nIndexing UPLOADS.DIR\r\n"
                              "Processing BBS list ALONE.LST  # new 0 \r\n"
                              "Processing BBS list EMPTY.LST 1   # new 0 \r\n"
                              "Processing BBS list LATER.LST 1  2   # new 2 \r\n"))
      << result.output;
  EXPECT_EQ(file("NEWFILES.DIR"), "ONE.ZIP\r\n" + std::string(kBom) + "TWO.ZIP\r\n");
}

// A list that arrives through a FIFO may bring the mark a byte at a time.
TEST_F(RealLists, ByteOrderMarkSplitOverAPipe) {
  put("NOVRAK.CFG", "/ADDLIST=PIPE.LST\n");
  put("UPLOADS.DIR", "");
  ASSERT_EQ(mkfifo(path("PIPE.LST").c_str(), 0600), 0);
  std::thread writer([&] {
    const int list = open(path("PIPE.LST").c_str(), O_WRONLY);
    for (const char* part : {"\xEF", "\xBB", "\xBF", "ONE.ZIP\r\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (write(list, part, strlen(part)) < 0) break;
    }
    close(list);
  });
  run({"/B"});
  writer.join();
  EXPECT_EQ(file("NEWFILES.DIR"), "ONE.ZIP\r\n");
}

// A PCBoard-style list: the description goes on in lines that begin with
// blanks and a '|'. With /MULTILINE they follow their new entry, without the
// category code, which goes only into the entry.
TEST_F(RealLists, ContinuationLinesWithACategoryColumn) {
  put("NOVRAK.CFG",
      "/MULTILINE\n/OUTCATAT=30\n/ADDLIST=PCB.LST\n/HEADER=From PCBoard M! C:\\PCB.LST\n");
  put("UPLOADS.DIR", "");
  put("PCB.LST",
      "DISKED.ZIP     88120  04-02-95  Sector-level disk editor\n"
      "                               | with undo and a hex view\n"
      "                               | for DOS 3.3 and later\n"
      "NOTES.TXT       1200  04-03-95\n"
      "\t\t\t\t| a tabbed continuation\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(file("NEWFILES.DIR"),
            " FROM PCBOARD M! C:\\PCB.LST\r\n"
            "DISKED.ZIP     88120  04-02-9PCB\r\n"
            "                               | with undo and a hex view\r\n"
            "                               | for DOS 3.3 and later\r\n"
            "NOTES.TXT       1200  04-03-9PCB\r\n"
            "\t\t\t\t| a tabbed continuation\r\n");
  SummaryValues values;
  values.list_count = " 1 ";
  values.category = " 30 ";
  values.multiline = true;
  EXPECT_EQ(result.output, summary_text(values) +
                               "\r\nIndexing UPLOADS.DIR\r\n"
                               "Processing BBS list PCB.LST 1  2  3  4  5   # new 2 \r\n");
}

// Continuation lines are looked for from the list's start column on, and are
// written from there.
TEST_F(RealLists, ContinuationLinesWithStartColumnThree) {
  put("NOVRAK.CFG", "/MULTILINE\n/ADDLIST=COL3.LST\n/DIRSTARTCOL=3\n");
  put("UPLOADS.DIR", "");
  put("COL3.LST",
      "* NEW.ZIP   first line\n"
      "x   continued\n"
      "xx\tcontinued after a tab\n"
      "   \n"
      "x   not written: the line above ends the description\n"
      "* TWO.ZIP\n"
      "x   continued\n"
      "x\n"
      "x   not written: the line above is shorter than the start column\n"
      "* THREE.ZIP\n"
      "|| continued\n"
      "xx| not indented\n"
      "x   not written\n");
  run({"/B"});
  EXPECT_EQ(file("NEWFILES.DIR"),
            "NEW.ZIP   first line\r\n"
            "  continued\r\n"
            "\tcontinued after a tab\r\n"
            "TWO.ZIP\r\n"
            "  continued\r\n"
            "THREE.ZIP\r\n"
            " continued\r\n");
}

// Only a new entry that is written takes its continuation lines: those under
// an old entry, under a name seen before, after an empty line or a line of
// blanks and tabs, or at the top of a list, are not written.
TEST_F(RealLists, ContinuationLinesOnlyAfterANewEntry) {
  put("NOVRAK.CFG", "/multiline=yes\n/ADDLIST=A.LST\n/ADDLIST=B.LST\n");
  put("UPLOADS.DIR", "OLD.ZIP\n  master description, never written\n");
  put("A.LST",
      "OLD.ZIP   in the master list\n"
      "  not written\n"
      "NEW.ZIP   new\n"
      "  written\n"
      "\t  written\n"
      "\n"
      "  not written: after an empty line\n"
      "SECOND.ZIP\n"
      "  written\n"
      " \t \n"
      "  not written: after blanks and tabs\n"
      "NEW.ZIP   seen before\n"
      "  not written\n"
      "LAST.ZIP\n");
  put("B.LST",
      "  not written: at the top of the list\n"
      "LAST.ZIP  seen in the list before\n"
      "  not written\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(file("NEWFILES.DIR"),
            "NEW.ZIP   new\r\n"
            "  written\r\n"
            "\t  written\r\n"
            "SECOND.ZIP\r\n"
            "  written\r\n"
            "LAST.ZIP\r\n");
  // Every line is counted; "# new" counts the entries.
  EXPECT_NE(result.output.find(" 13  14   # new\r\n 3 \r\n"), std::string::npos) << result.output;
}

// Without /MULTILINE, or after "/MULTILINE=OFF", only entries are written, and
// the summary says nothing of continuation lines.
TEST_F(RealLists, ContinuationLinesAreOffByDefault) {
  for (const std::string configuration : {"", "/MULTILINE\n/multiline=Off\n"}) {
    SCOPED_TRACE(configuration);
    put("NOVRAK.CFG", configuration + "/ADDLIST=L.LST\n");
    put("UPLOADS.DIR", "");
    put("L.LST", "NEW.ZIP\n  more description\n");
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(file("NEWFILES.DIR"), "NEW.ZIP\r\n");
    SummaryValues values;
    values.list_count = " 1 ";
    EXPECT_TRUE(result.output.starts_with(summary_text(values))) << result.output;
  }
}

// A disk that fills while a continuation line is written fails as a write to
// the new-files list.
TEST_F(RealLists, DiskFullWhileWritingAContinuationLine) {
  put("NOVRAK.CFG", "/MULTILINE\n/ADDLIST=L.LST\n");
  put("UPLOADS.DIR", "");
  const std::string description = "  " + std::string(1200, 'd');
  put("L.LST", "NEW.ZIP\n" + description + "\n");
  const ProcessResult result = run({"/B"}, std::nullopt, 600);
  EXPECT_TRUE(
      result.output.ends_with("Processing BBS list L.LST 1  2 Error  61  while writing "
                              "NEWFILES.DIR\r\nAborting...\r\n"))
      << result.output;
  EXPECT_EQ(file("NEWFILES.DIR"), ("NEW.ZIP\r\n" + description).substr(0, 600));
  EXPECT_EQ(result.exit_status, 1);
}

// With /ANYCASE a lower-case master list matches an upper-case list: 8.3 names
// are compared without regard to case, and lines are written as they stand.
TEST_F(RealLists, AnyCaseMasterAgainstAnUpperCaseList) {
  put("NOVRAK.CFG", "/ANYCASE\n/ADDLIST=UPPER.LST\n");
  put("UPLOADS.DIR",
      "2all.zip  12/15/2010 06:34 PM  11258 Bytes\n"
      "VCPI.doc     VCPI standard\n");
  put("UPPER.LST",
      "2ALL.ZIP       11258  12-15-10\n"
      "VCPI     DOC   4096\n"
      "NEWTOOL.ZIP     1234  01-01-11\n"
      "newtool.zip  the same file again\n"
      "later.txt  Notes\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(file("NEWFILES.DIR"), "NEWTOOL.ZIP     1234  01-01-11\r\nlater.txt  Notes\r\n");
  SummaryValues values;
  values.list_count = " 1 ";
  values.any_case = true;
  EXPECT_TRUE(result.output.starts_with(summary_text(values))) << result.output;
}

// Lower-case lines of any other shape than an 8.3 name with one dot are still
// no entries, and without /ANYCASE no lower-case name is one.
TEST_F(RealLists, AnyCaseRejectsOtherShapesAndIsOffByDefault) {
  const std::string list =
      "hrs. B2;LD1\n"
      "e.g. nothing\n"
      "readme    txt\n"
      "abcdefghi.zip\n"
      "notes.text\n"
      "|more.txt  a description going on\n"
      "lower.zip  accepted with /ANYCASE\n";
  for (const std::string configuration : {"/ANYCASE\n", "", "/ANYCASE\n/ANYCASE=no\n"}) {
    SCOPED_TRACE(configuration);
    put("NOVRAK.CFG", configuration + "/ADDLIST=L.LST\n");
    put("UPLOADS.DIR", "");
    put("L.LST", list);
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(file("NEWFILES.DIR"),
              configuration == "/ANYCASE\n" ? "lower.zip  accepted with /ANYCASE\r\n" : "");
    EXPECT_EQ(result.output.find("Accepting lower-case names..... yes") != std::string::npos,
              configuration == "/ANYCASE\n");
  }
}

// Both flags together: their summary lines stand after the category line, in
// this order.
TEST_F(RealLists, BothFlagsInTheSummary) {
  put("NOVRAK.CFG", "/ANYCASE\n/MULTILINE\n");
  put("UPLOADS.DIR", "");
  SummaryValues values;
  values.multiline = true;
  values.any_case = true;
  EXPECT_EQ(run({"/B"}).output, summary_text(values) + "\r\nIndexing UPLOADS.DIR\r\n");
}

}  // namespace
}  // namespace novrak::testing
