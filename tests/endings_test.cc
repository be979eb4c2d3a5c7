// End-to-end runs that end early: the confirmation, the traps' messages, the
// unhandled-failure report, full disks, and what each leaves on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using Endings = NovrakRun;

// True when the report is all there is.
bool is_report(const std::string& output, const std::string& text, int label) {
  // The search starts at 2 to step over the CR LF that opens the report, so the next CR LF must be
  // the last two bytes: one line, with nothing such as a summary in front of it.
  return ends_with_report(output, text, label) && output.find("\r\n", 2) == output.size() - 2;
}

TEST_F(Endings, MissingConfigurationShowsOnlyTheMessageAndCreatesNothing) {
  const ProcessResult result = run({"/B", "other.cfg"});
  EXPECT_EQ(result.output, "Missing configuration file OTHER.CFG\r\n");
  EXPECT_EQ(result.exit_status, 1);
  // Nothing is put into the directory before the run, so even an empty NEWFILES.DIR left behind
  // would show here.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

// A reply is no file: a byte-order mark in front of it stays part of it.
TEST_F(Endings, ConfirmationReplies) {
  // Only the letter A by itself aborts, in either case, with blanks or quotes around it dropped
  // and the closing quote optional. A longer word that begins with A runs, as does an empty reply.
  const struct {
    const char* reply;
    bool aborts;
  } cases[] = {
      {"a\r", true},
      {" a \r", true},
      {"\"A\"\r", true},
      {"\"a\r", true},
      {"ABORT\r", false},
      {"\r", false},
      {"b\r", false},
      {"a\n", true},
      {"a\r\n", true},
      {"go\n", false},
      {"\xEF\xBB\xBF a\r", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    put("NOVRAK.CFG", "");
    put("UPLOADS.DIR", "X.ZIP\n");
    // Written anew for each reply, because a reply that runs empties the file and a later abort
    // could not be told from it.
    put_bytes("NEWFILES.DIR", "old content");
    const ProcessResult result = run({}, c.reply);
    const std::string asked = summary_text() + "A to abort, anything else runs? ";
    ASSERT_EQ(result.output.substr(0, asked.size()), asked);
    EXPECT_EQ(result.exit_status, 0);
    if (c.aborts) {
      const std::string typed = c.reply;
      // The echo is the reply as typed, blanks and quotes included, up to its first CR or LF, then
      // one CR LF: " a \r" shows as " a " and "a\r\n" gets no second line end.
      EXPECT_EQ(result.output, asked + typed.substr(0, typed.find_first_of("\r\n")) + "\r\n");
      EXPECT_EQ(file("NEWFILES.DIR"), "old content");
    } else {
      EXPECT_NE(result.output.find("Indexing UPLOADS.DIR 1 \r\n"), std::string::npos);
      // No list is configured, so a run that goes ahead replaces the old content with an empty
      // file.
      EXPECT_EQ(file("NEWFILES.DIR"), "");
    }
  }
}

TEST_F(Endings, ReplyWithCommaIsAskedAgain) {
  // In the second case the LF after the first CR must count as part of that line end. Taken as a
  // reply of its own it would be empty, and an empty reply starts the run.
  for (const char* typed : {"a,b\ra\r", "a,b\r\na\r\n", "a,b\na\n"}) {
    SCOPED_TRACE(::testing::PrintToString(typed));
    put("NOVRAK.CFG", "");
    put("UPLOADS.DIR", "");
    const ProcessResult result = run({}, typed);
    EXPECT_EQ(result.output, summary_text() +
                                 "A to abort, anything else runs? a,b\r\n"
                                 "\r\nRedo from start\r\n"
                                 "A to abort, anything else runs? a\r\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_FALSE(file_exists(path("NEWFILES.DIR")));
  }
}

TEST_F(Endings, NoReplyOnStandardInputEndsWithTheReport) {
  put("NOVRAK.CFG", "");
  put("UPLOADS.DIR", "");
  const ProcessResult result = run({});
  EXPECT_TRUE(ends_with_report(result.output, "Input past end of file", 0)) << result.output;
  EXPECT_EQ(result.output.find("Hit any key"), std::string::npos);
  // Running out of input is a failure, unlike an abort by reply, which ends with 0.
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_FALSE(file_exists(path("NEWFILES.DIR")));
}

TEST_F(Endings, MissingMasterList) {
  const struct {
    const char* config;
    const char* name;
  } cases[] = {
      {"/MASTERLIST=NOPE.DIR\n", "NOPE.DIR"},
      {"/MASTERLIST=NODIR\\X.DIR\n", "NODIR\\X.DIR"},
      {"/MASTERLIST=\n", ""},
      {"/MASTERLIST=BAD*.DIR\n", "BAD*.DIR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    put("NOVRAK.CFG", c.config);
    put_bytes("NEWFILES.DIR", "old");
    const ProcessResult result = run({"/B"});
    SummaryValues values;
    values.master = c.name;
    EXPECT_EQ(result.output, summary_text(values) + "Missing master file list " + c.name + "\r\n");
    EXPECT_EQ(result.exit_status, 1);
    // The master list is looked for before the new-files list is opened for writing, so a wrong
    // name costs no earlier results.
    EXPECT_EQ(file("NEWFILES.DIR"), "old");
  }
}

TEST_F(Endings, ListsThatCannotBeOpenedAreSkipped) {
  // Each header belongs to the list above it. H1 and H2 follow lists that cannot be opened, so
  // neither may appear in NEWFILES.DIR.
  put("NOVRAK.CFG",
      "/ADDLIST=NONE.LST\n/HEADER=H1\n/ADDLIST=ADIR\n/HEADER=H2\n/ADDLIST=\n/ADDLIST=D:X.LST\n"
      "/ADDLIST=OK.LST\n");
  put("UPLOADS.DIR", "");
  std::filesystem::create_directory(path("ADIR"));
  put("OK.LST", "NEW.ZIP\n");
  const ProcessResult result = run({"/B"});
  SummaryValues values;
  // The summary counts the lists configured, before any is opened: four that will be skipped and
  // one that is read.
  values.list_count = " 5 ";
  EXPECT_EQ(result.output, summary_text(values) +
                               "\r\nIndexing UPLOADS.DIR\r\n"
                               "Processing BBS list NONE.LST not found - skipping\r\n"
                               "Processing BBS list ADIR not found - skipping\r\n"
                               "Processing BBS list  not found - skipping\r\n"
                               "Processing BBS list D:X.LST not found - skipping\r\n"
                               "Processing BBS list OK.LST 1   # new 1 \r\n");
  EXPECT_EQ(file("NEWFILES.DIR"), "NEW.ZIP\r\n");
  EXPECT_EQ(result.exit_status, 2);
}

TEST_F(Endings, ListWithoutReadPermissionIsSkipped) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  put("NOVRAK.CFG", "/ADDLIST=LOCKED.LST\n/ADDLIST=OK.LST\n");
  put("UPLOADS.DIR", "");
  put("LOCKED.LST", "A.ZIP\n");
  put("OK.LST", "B.ZIP\n");
  std::filesystem::permissions(path("LOCKED.LST"), std::filesystem::perms::none);
  const ProcessResult result = run({"/B"});
  EXPECT_NE(result.output.find("Processing BBS list LOCKED.LST not found - skipping\r\n"
                               "Processing BBS list OK.LST 1   # new 1 \r\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(file("NEWFILES.DIR"), "B.ZIP\r\n");
  EXPECT_EQ(result.exit_status, 2);
}

TEST_F(Endings, ConfigurationNumberOutOfRangeEndsBeforeTheSummary) {
  // Numbers here are 16-bit integers with 32767 as the largest, so 32768 is the first to overflow.
  // A fraction marked as an integer with % fails by its type instead.
  const struct {
    const char* config;
    const char* text;
  } cases[] = {
      {"/DIRSTARTCOL=32768\n", "Overflow"},
      {"/OUTCATAT=40000\n", "Overflow"},
      {"/MASTERSTARTPOS=1.5%\n", "Type mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    put("NOVRAK.CFG", c.config);
    const ProcessResult result = run({"/B"});
    EXPECT_TRUE(is_report(result.output, c.text, 0)) << result.output;
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_FALSE(file_exists(path("NEWFILES.DIR")));
  }
}

TEST_F(Endings, CategoryEndColumnBeyondRangeFailsBeforeTheLoop) {
  // 32766 is itself in range and passes the configuration, but the column where the category ends
  // lies past 32767.
  put("NOVRAK.CFG", "/ADDLIST=L.LST\n/HEADER=M! ABC\n/OUTCATAT=32766\n");
  put("UPLOADS.DIR", "");
  put("L.LST", "NEW.ZIP\n");
  const ProcessResult result = run({"/B"});
  EXPECT_TRUE(ends_with_report(result.output, "Overflow", 0)) << result.output;
  // The header is already written when the column is computed, and NEW.ZIP is not.
  EXPECT_EQ(file("NEWFILES.DIR"), " M! ABC\r\n");
  EXPECT_EQ(result.exit_status, 1);
}

TEST_F(Endings, OverlongLineCutsTheListShortKeepingItsEarlierEntries) {
  put("NOVRAK.CFG", "/ADDLIST=LONG.LST\n/ADDLIST=NEXT.LST\n");
  put("UPLOADS.DIR", "");
  // LAST.ZIP stands behind the line that cannot be read, so it must be missing from the result
  // although it is a good entry.
  put("LONG.LST", "FIRST.ZIP\n" + std::string(40000, 'X') + "\nLAST.ZIP\n");
  put("NEXT.LST", "NEXT.ZIP\n");
  const ProcessResult result = run({"/B"});
  SummaryValues values;
  values.list_count = " 2 ";
  EXPECT_EQ(result.output, summary_text(values) +
                               "\r\nIndexing UPLOADS.DIR\r\n"
                               "Processing BBS list LONG.LST 1 Error  5  while reading LONG.LST\r\n"
                               "Skipping the rest of this list\r\n"
                               "Processing BBS list NEXT.LST 1   # new 1 \r\n");
  EXPECT_EQ(file("NEWFILES.DIR"), "FIRST.ZIP\r\nNEXT.ZIP\r\n");
  EXPECT_EQ(result.exit_status, 2);
}

// Entries of 50 characters: 52 bytes each with CR LF.
std::string numbered_entries(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    std::string line = "F" + std::to_string(1000 + i) + ".ZIP";
    // The X in column 50 keeps the padding from being trailing blanks, so the length holds even
    // where those are trimmed.
    line.resize(49, ' ');
    list += line + "X\n";
  }
  return list;
}

TEST_F(Endings, DiskFullWhileWritingAnEntry) {
  put("NOVRAK.CFG", "/ADDLIST=FULL.LST\n");
  put("UPLOADS.DIR", "");
  put("FULL.LST", numbered_entries(30));
  // Output goes to disk in blocks of 512 bytes. Nineteen entries make 988 bytes and the twentieth
  // 1040, past the second block's end at 1024, so that block is written during entry 20 and meets
  // the limit of 600.
  const ProcessResult result = run({"/B"}, std::nullopt, 600);
  EXPECT_NE(result.output.find("\r\n 16  17  18  19  20 Error  61  while writing NEWFILES.DIR\r\n"
                               "Aborting...\r\n"),
            std::string::npos)
      << result.output;
  // What fitted stays, even in mid-entry: eleven entries take 572 bytes, and 28 bytes of the
  // twelfth follow.
  EXPECT_EQ(file("NEWFILES.DIR"), crlf(numbered_entries(30)).substr(0, 600));
  EXPECT_EQ(result.exit_status, 1);
}

TEST_F(Endings, DiskFullWhenTheNewFilesListIsClosedAtTheEnd) {
  put("NOVRAK.CFG", "/ADDLIST=FULL.LST\n");
  put("UPLOADS.DIR", "");
  put("FULL.LST", numbered_entries(3));
  // Three entries are 156 bytes, less than a block, so nothing is written until the list is
  // closed. The count of new files is therefore shown first, and the failure ends in the report
  // rather than in the message for writing an entry.
  const ProcessResult result = run({"/B"}, std::nullopt, 100);
  EXPECT_TRUE(ends_with_report(result.output, "Disk full", 0)) << result.output;
  EXPECT_NE(result.output.find("  # new 3 \r\n"), std::string::npos);
  EXPECT_EQ(file("NEWFILES.DIR"), crlf(numbered_entries(3)).substr(0, 100));
  EXPECT_EQ(result.exit_status, 1);
}

}  // namespace
}  // namespace novrak::testing
