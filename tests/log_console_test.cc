// End-to-end runs with the console for logs (/Q) and with headers left out
// above lists that add nothing (/DROPEMPTY), in stream mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using LogConsole = NovrakRun;

// A path of `directories` directory names of eight letters ending in `name`.
std::string deep_path(int directories, const std::string& name) {
  std::string path = "C:\\";
  for (int i = 0; i < directories; ++i) path += "DIRECTRY\\";
  return path + name;
}

// Twelve lines, six of them new entries.
constexpr std::string_view kTwelveLines =
    "Night Owl's files\n"
    "A.ZIP  old\n"
    "N1.ZIP new\n"
    "N2.ZIP new\n"
    " a description\n"
    "N3.ZIP new\n"
    "B.ZIP  old\n"
    "N4.ZIP new\n"
    "N5.ZIP new\n"
    "\n"
    "N6.ZIP new\n"
    "N1.ZIP twice\n";

// Each pass's row once, with its last count, never wrapped, the skipped
// lists' rows as they are, and the totals after the last row.
TEST_F(LogConsole, QuietRunWritesEachRowOnceAndTheTotals) {
  // 20 + 59 characters: the counter would start a row of its own, and a
  // skipped list's message too, if the fit rule wrapped them.
  const std::string long_name = deep_path(4, "ABCDEFG\\12345678.LST");
  const std::string gone_name = deep_path(6, "ABCD\\GONE.LST");
  ASSERT_EQ(long_name.size(), 59u);
  ASSERT_EQ(gone_name.size(), 70u);
  put("NOVRAK.CFG",
      "/ADDLIST=NIGHTOWL.LST\n"
      "/ADDLIST=GONE.LST\n"
      "/ADDLIST=EMPTY.LST\n"
      "/ADDLIST=" +
          long_name +
          "\n"
          "/ADDLIST=" +
          gone_name +
          "\n"
          "/ADDLIST=OLD.LST\n");
  std::string master;
  for (int i = 0; i < 10; ++i) master += std::string(1, static_cast<char>('A' + i)) + ".ZIP\n";
  put("UPLOADS.DIR", master);
  put("NIGHTOWL.LST", kTwelveLines);
  put("EMPTY.LST", "");
  put("DIRECTRY/DIRECTRY/DIRECTRY/DIRECTRY/ABCDEFG/12345678.LST", "N7.ZIP\n");
  put("OLD.LST", "A.ZIP\nN1.ZIP\n");
  const ProcessResult result = run({"/q", "/B"});

  SummaryValues values;
  values.list_count = " 6 ";
  EXPECT_EQ(result.output, summary_text(values) +
                               "\r\nIndexing UPLOADS.DIR  10 \r\n"
                               "Processing BBS list NIGHTOWL.LST  12   # new 6 \r\n"
                               "Processing BBS list GONE.LST not found - skipping\r\n"
                               "Processing BBS list EMPTY.LST  # new 0 \r\n"
                               "Processing BBS list " +
                               long_name +
                               "  1   # new 1 \r\n"
                               "Processing BBS list " +
                               gone_name +
                               " not found - skipping\r\n"
                               "Processing BBS list OLD.LST  2   # new 0 \r\n"
                               "4 lists read, 2 skipped, 7 new entries\r\n");
  EXPECT_EQ(file("NEWFILES.DIR"),
            crlf("N1.ZIP new\nN2.ZIP new\nN3.ZIP new\nN4.ZIP new\nN5.ZIP new\nN6.ZIP new\n"
                 "N7.ZIP\n"));
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.errors,
            "novrak: GONE.LST: File not found (error 53), skipped\n"
            "novrak: " +
                gone_name + ": Path not found (error 76), skipped\n");
}

TEST_F(LogConsole, TotalsAreSingularForOne) {
  const struct {
    const char* lists;
    const char* totals;
    int exit_status;
  } cases[] = {
      {"N1.ZIP\n", "1 list read, 0 skipped, 1 new entry", 0},
      {"", "0 lists read, 1 skipped, 0 new entries", 2},
      {"N1.ZIP\nN2.ZIP\n", "1 list read, 0 skipped, 2 new entries", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.totals);
    const std::string list = c.lists;
    put("NOVRAK.CFG", "/ADDLIST=L.LST\n");
    put("UPLOADS.DIR", "");
    std::filesystem::remove(path("L.LST"));
    if (!list.empty()) put("L.LST", list);
    const ProcessResult result = run({"/B/Q"});
    EXPECT_TRUE(result.output.ends_with(std::string("\r\n") + c.totals + "\r\n")) << result.output;
    EXPECT_EQ(result.exit_status, c.exit_status);
  }
}

// A run without lists still reaches its normal end; one that a confirmation
// answers or that fails does not, and writes no totals.
TEST_F(LogConsole, TotalsOnlyAtTheNormalEnd) {
  put("NOVRAK.CFG", "");
  put("UPLOADS.DIR", "A.ZIP\n");
  ProcessResult result = run({"/Q"}, "\r");
  EXPECT_TRUE(
      result.output.ends_with("\r\nIndexing UPLOADS.DIR  1 \r\n"
                              "0 lists read, 0 skipped, 0 new entries\r\n"))
      << result.output;

  result = run({"/Q"}, "a\r");
  EXPECT_TRUE(result.output.ends_with("A to abort, anything else runs? a\r\n")) << result.output;
  EXPECT_EQ(result.exit_status, 0);

  put("NOVRAK.CFG", "/ADDLIST=L.LST\n");
  std::string list;
  for (int i = 0; i < 100; ++i) list += "F" + std::to_string(1000 + i) + ".ZIP\n";
  put("L.LST", list);
  result = run({"/Q", "/B"}, std::nullopt, 200);
  // The message follows the count on the row, as on the screen.
  EXPECT_TRUE(
      result.output.ends_with("\r\nIndexing UPLOADS.DIR  1 \r\n"
                              "Processing BBS list L.LST  47 Error  61  while writing "
                              "NEWFILES.DIR\r\nAborting...\r\n"))
      << result.output;
  EXPECT_EQ(result.exit_status, 1);

  // Every list read, but the new-files list's last block does not fit on
  // the disk: the run fails, and its totals would count entries not there.
  put("L.LST", "F1.ZIP\nF2.ZIP\nF3.ZIP\n");
  result = run({"/Q", "/B"}, std::nullopt, 10);
  EXPECT_NE(result.output.find("Processing BBS list L.LST  3   # new 3 \r\n\r\nDisk full"),
            std::string::npos)
      << result.output;
  EXPECT_TRUE(ends_with_report(result.output, "Disk full", 0)) << result.output;
  EXPECT_EQ(result.output.find("new entries"), std::string::npos) << result.output;
  EXPECT_EQ(result.exit_status, 1);
}

// With /DROPEMPTY a header stands only above new entries; the category code
// still comes from the header of each list read. "=OFF" later clears it.
TEST_F(LogConsole, DropEmptyLeavesOutHeadersOfListsThatAddNothing) {
  const std::string lists =
      "/OUTCATAT=20\n"
      "/ADDLIST=OLD.LST\n/HEADER=Old only M! C:\\OLD.LST\n"
      "/ADDLIST=GONE.LST\n/HEADER=Gone\n"
      "/ADDLIST=EMPTY.LST\n/HEADER=Empty\n"
      "/ADDLIST=LATE.LST\n/HEADER=Late M! C:\\LATE.LST\n"
      "/ADDLIST=AGAIN.LST\n/HEADER=Again\n"
      "/ADDLIST=PLAIN.LST\n";
  const std::string late_coded =
      "N1.ZIP       new onLAT\r\n"
      "N2.ZIP       new twLAT\r\n";
  const struct {
    const char* flags;
    bool dropped;
  } cases[] = {
      {"/DROPEMPTY\n", true},
      {"/dropempty=yes\n", true},
      {"/DROPEMPTY\n/DROPEMPTY=OFF\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    put("NOVRAK.CFG", c.flags + lists);
    put("UPLOADS.DIR", "A.ZIP\n");
    put("OLD.LST", "A.ZIP old\n");
    put("EMPTY.LST", "");
    put("LATE.LST", "A.ZIP\n\n--- new files ---\n" +
                        std::string("N1.ZIP       new one\nN2.ZIP       new two\n"));
    put("AGAIN.LST", "N1.ZIP\nA.ZIP\n");
    put("PLAIN.LST", "N3.ZIP\n");
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(file("NEWFILES.DIR"),
              c.dropped ? " LATE M! C:\\LATE.LST\r\n" + late_coded + "N3.ZIP\r\n"
                        : " OLD ONLY M! C:\\OLD.LST\r\n EMPTY\r\n LATE M! C:\\LATE.LST\r\n" +
                              late_coded + " AGAIN\r\nN3.ZIP\r\n");
    SummaryValues values;
    values.list_count = " 6 ";
    values.category = " 20 ";
    values.drop_empty = c.dropped;
    EXPECT_TRUE(result.output.starts_with(summary_text(values))) << result.output;
    EXPECT_EQ(result.exit_status, 2);
  }
}

// A list cut short by a line too long to read counts as skipped; its count
// and message share its row, and with /DROPEMPTY its header stands only
// when an entry came before the failing line.
TEST_F(LogConsole, ListCutShortCountsAsSkipped) {
  const std::string long_line(40000, 'X');
  put("NOVRAK.CFG",
      "/DROPEMPTY\n"
      "/ADDLIST=CUT1.LST\n/HEADER=Cut at once\n"
      "/ADDLIST=CUT2.LST\n/HEADER=Cut later\n"
      "/ADDLIST=AFTER.LST\n/HEADER=After\n");
  put("UPLOADS.DIR", "");
  put_bytes("CUT1.LST", long_line + "\r\nFIRST.ZIP\r\n");
  put_bytes("CUT2.LST", "LATE.ZIP\r\n" + long_line + "\r\nNEVER.ZIP\r\n");
  put("AFTER.LST", "AFTER.ZIP\n");
  const ProcessResult result = run({"/B", "/Q"});
  EXPECT_TRUE(
      result.output.ends_with("\r\nIndexing UPLOADS.DIR\r\n"
                              "Processing BBS list CUT1.LSTError  5  while reading CUT1.LST\r\n"
                              "Skipping the rest of this list\r\n"
                              "Processing BBS list CUT2.LST  1 Error  5  while reading "
                              "CUT2.LST\r\n"
                              "Skipping the rest of this list\r\n"
                              "Processing BBS list AFTER.LST  1   # new 1 \r\n"
                              "1 list read, 2 skipped, 2 new entries\r\n"))
      << result.output;
  EXPECT_EQ(file("NEWFILES.DIR"), " CUT LATER\r\nLATE.ZIP\r\n AFTER\r\nAFTER.ZIP\r\n");
  EXPECT_EQ(result.exit_status, 2);
}

}  // namespace
}  // namespace novrak::testing
