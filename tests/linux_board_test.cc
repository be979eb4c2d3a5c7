// A board kept on Linux: files written by a Linux editor end their lines with
// LF alone, some lists mix their line ends, and big lists count past 32767.
#include <gtest/gtest.h>

#include <string>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using LinuxBoard = NovrakRun;

// Configuration, master list and lists all LF-only: the run is the one the
// same board with CR LF line ends gives, byte for byte.
TEST_F(LinuxBoard, LfOnlyBoardRunsAsItsCrLfTwin) {
  const std::string configuration =
      "* written on Linux\n/OUTCATAT=30\n/ADDLIST=lists/other.lst\n"
      "/header=From the other board M! c:\\lists\\other.lst\n/ADDLIST=LISTS\\PLAIN.DIR\n";
  const std::string master = "OLD.ZIP      1234  Old file\nKEEP     ZIP   99\n";
  const std::string other = "NEW.ZIP      100  A new one, described at length\n"
                            "   continued description\nOLD.ZIP      1234  Old file\n";
  const std::string plain = "KEEP.ZIP       99\nFRESH    ARJ  5\n| more\n";

  std::string crlf_console;
  std::string crlf_new_files;
  for (const bool lf_only : {false, true}) {
    SCOPED_TRACE(lf_only ? "LF only" : "CR LF");
    const auto write = [&](const std::string& name, const std::string& text) {
      if (lf_only) {
        put_bytes(name, text);
      } else {
        put(name, text);
      }
    };
    write("NOVRAK.CFG", configuration);
    write("UPLOADS.DIR", master);
    write("lists/other.lst", other);
    write("lists/PLAIN.DIR", plain);
    const ProcessResult result = run({"/B"});
    EXPECT_EQ(result.exit_status, 0);
    if (!lf_only) {
      crlf_console = result.output;
      crlf_new_files = file("NEWFILES.DIR").value_or("");
      continue;
    }
    EXPECT_EQ(result.output, crlf_console);
    EXPECT_EQ(file("NEWFILES.DIR"), crlf_new_files);
  }
  EXPECT_EQ(crlf_new_files,
            " FROM THE OTHER BOARD M! C:\\LISTS\\OTHER.LST\r\n"
            "NEW.ZIP      100  A new one, OTH\r\n"
            "FRESH    ARJ  5\r\n");
  EXPECT_NE(crlf_console.find("Processing BBS list LISTS/OTHER.LST 1  2  3   # new 1 \r\n"),
            std::string::npos)
      << crlf_console;
}

// Every kind of line end in one list; each line that ends is a line.
TEST_F(LinuxBoard, MixedLineEndsInOneList) {
  put("NOVRAK.CFG", "/ADDLIST=MIXED.LST\n");
  put("UPLOADS.DIR", "");
  const char list[] = "A.ZIP\r\nB.ZIP\nC.ZIP\rD.ZIP\n\rE.ZIP\r\0\nF.ZIP";
  put_bytes("MIXED.LST", std::string(list, sizeof list - 1));
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(file("NEWFILES.DIR"), "A.ZIP\r\nB.ZIP\r\nC.ZIP\r\nD.ZIP\r\nE.ZIP\r\nF.ZIP\r\n");
  // Seven lines: the CR after D's LF and the LF after E's CR and NUL end
  // empty ones.
  EXPECT_NE(result.output.find("MIXED.LST 1  2  3  4  5  6  7  8   # new 6 \r\n"),
            std::string::npos)
      << result.output;
}

// 40,000 lines, each a new name: the line count and the count of new
// entries are shown in full, never wrapped to negative numbers.
TEST_F(LinuxBoard, CountsOfLongListsAreShownInFull) {
  std::string list;
  for (int i = 0; i < 40000; ++i) list += "F" + std::to_string(i) + ".ZIP\n";
  put_bytes("BIG.LST", list);
  put("NOVRAK.CFG", "/ADDLIST=BIG.LST\n");
  put("UPLOADS.DIR", "");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.output.find(" 32767  32768  32769 "), std::string::npos);
  EXPECT_TRUE(result.output.ends_with(" 39999  40000   # new 40000 \r\n"))
      << result.output.substr(result.output.size() - 80);
  EXPECT_EQ(result.output.find("-3"), std::string::npos);
}

}  // namespace
}  // namespace novrak::testing
