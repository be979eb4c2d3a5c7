// End-to-end runs with standard output and standard error apart, as a cron
// job has them: one "novrak: " line on standard error per skipped list or
// failed ending, nothing on a clean run, and nothing at all when standard
// error is the same open file as standard output.
#include <gtest/gtest.h>

#include <utility>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using Diagnostics = NovrakRun;

// One scenario: the files to put in the run directory, the command line, the limits, and what the
// run must leave on standard error and as exit status. Rows in events() fill the fields by
// position, so a field added in the middle shifts every row.
struct Event {
  const char* label;
  std::vector<std::pair<std::string, std::string>> files;  // name, text
  std::vector<std::string> arguments;
  // Rows that pass {} here run with the defaults of ProcessOptions; only the rows about a full
  // disk or a lack of descriptors set a limit.
  ProcessOptions options;
  // The whole of standard error, compared byte for byte. With several diagnostics their order
  // counts too.
  std::string errors;
  int exit_status;  // -1: not checked here
};

// Builds a list of distinct names, F1000.ZIP, F1001.ZIP and so on. Against an empty master list
// none of them is already known. The names keep four digits up to a count of 9000, so each line
// takes 10 bytes: entries(30) is 300 bytes and entries(100) is 1000.
std::string entries(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += "F" + std::to_string(1000 + i) + ".ZIP\n";
  return list;
}

// Spells out long expected text. The row with 600 control bytes in a name expects each byte as the
// four characters \x01, so its escaped name is 2400 characters long.
std::string repeated(std::string_view text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// Default options apart from the file size limit for the run. Input files may be larger than the
// limit, since the test writes them before the run starts: entries(30) makes a 300-byte list for a
// run limited to 100.
ProcessOptions file_size_limit(long bytes) {
  ProcessOptions options;
  options.file_size_limit = bytes;
  return options;
}

// Standard input, output and error take descriptors 0 to 2, the new-files
// list 3: the list's opening finds no descriptor left.
ProcessOptions open_files_limit(long count) {
  ProcessOptions options;
  options.open_files_limit = count;
  return options;
}

// The table behind both DiagnosticsEvents tests, built anew on each call. The expected exit
// statuses follow a pattern: 0 when configuration lines were merely ignored or replaced, 2 when a
// list was skipped or cut short, and 1 when the run itself ended in failure. Failure outranks a
// damaged list: the row where LONG.LST is cut short and closing the output then fails expects 1,
// though both lines appear.
std::vector<Event> events() {
  std::vector<Event> all = {
      {"lists skipped",
       {{"NOVRAK.CFG", "/ADDLIST=C:\\LISTS\\GONE.LST\n/ADDLIST=NOWHERE\\X.LST\n/ADDLIST=A.LST\n"},
        {"UPLOADS.DIR", ""},
        {"LISTS/OTHER.LST", ""},
        {"A.LST", "A.ZIP\n"}},
       {"/B"},
       {},
       "novrak: C:\\LISTS\\GONE.LST: File not found (error 53), skipped\n"
       "novrak: NOWHERE\\X.LST: Path not found (error 76), skipped\n",
       -1},
      {"configuration file missing",
       {},
       {"/B", "other.cfg"},
       {},
       "novrak: OTHER.CFG: File not found (error 53), missing configuration file\n",
       1},
      {"configuration name like an option",
       {},
       {"--hlep"},
       {},
       "novrak: --HLEP: File not found (error 53), missing configuration file\n"
       "novrak: try 'novrak --help'\n",
       1},
      {"master list missing",
       {{"NOVRAK.CFG", "/MASTERLIST=C:\\BOARD\\MASTER.DIR\n"}},
       {"/B"},
       {},
       "novrak: C:\\BOARD\\MASTER.DIR: Path not found (error 76), missing master file list\n",
       1},
      {"reading a list fails",
       {{"NOVRAK.CFG", "/ADDLIST=LONG.LST\n"},
        {"UPLOADS.DIR", ""},
        {"LONG.LST", "A.ZIP\n" + std::string(40000, 'X')}},
       {"/B"},
       {},
       "novrak: LONG.LST line 2: Illegal function call (error 5), rest of the list skipped\n",
       2},
      {"reading the master list fails",
       {{"NOVRAK.CFG", "/ADDLIST=A.LST\n"}, {"UPLOADS.DIR", std::string(40000, 'X')}},
       {"/B"},
       {},
       "novrak: error 5 (Illegal function call) while reading UPLOADS.DIR\n",
       1},
      {"writing the new-files list fails",
       {{"NOVRAK.CFG", "/ADDLIST=FULL.LST\n"}, {"UPLOADS.DIR", ""}, {"FULL.LST", entries(100)}},
       {"/B"},
       file_size_limit(600),
       "novrak: error 61 (Disk full) while writing NEWFILES.DIR\n",
       1},
      {"unhandled while opening the new-files list",
       {{"NOVRAK.CFG", "/OUTFILE=C:\\OUT\\NEW.DIR\n"}, {"UPLOADS.DIR", ""}},
       {"/B"},
       {},
       "novrak: error 76 (Path not found) while opening C:\\OUT\\NEW.DIR\n",
       1},
      {"unhandled while reading the configuration",
       {{"NOVRAK.CFG", "/DIRSTARTCOL=32768\n"}},
       {"/B", "novrak.cfg"},
       {},
       "novrak: error 6 (Overflow) while reading NOVRAK.CFG\n",
       1},
      {"unhandled while closing the new-files list",
       {{"NOVRAK.CFG", "/ADDLIST=FULL.LST\n"}, {"UPLOADS.DIR", ""}, {"FULL.LST", entries(30)}},
       {"/B"},
       file_size_limit(100),
       "novrak: error 61 (Disk full) while closing NEWFILES.DIR\n",
       1},
      {"unhandled while closing the new-files list after a list was cut short",
       {{"NOVRAK.CFG", "/ADDLIST=FULL.LST\n/ADDLIST=LONG.LST\n"},
        {"UPLOADS.DIR", ""},
        {"FULL.LST", entries(30)},
        {"LONG.LST", std::string(40000, 'X')}},
       {"/B"},
       file_size_limit(100),
       "novrak: LONG.LST line 1: Illegal function call (error 5), rest of the list skipped\n"
       "novrak: error 61 (Disk full) while closing NEWFILES.DIR\n",
       1},
      {"lines that are no keyword",
       {{"NOVRAK.CFG",
         "* /ADLIST=COMMENT.LST\n/ADLIST=A.LST\n/OUTCATAT = 60\n\t/ADLIST=TAB\n"
         "  /masterlist=X.DIR\n/ADDLIST=A.LST\n/SHARED\n"},
        {"UPLOADS.DIR", ""},
        {"A.LST", "A.ZIP\n"}},
       {"/B", "novrak.cfg"},
       {},
       "novrak: NOVRAK.CFG line 2: not a keyword, ignored: /ADLIST=A.LST\n"
       "novrak: NOVRAK.CFG line 3: not a keyword, ignored: /OUTCATAT = 60\n"
       "novrak: NOVRAK.CFG line 5: not a keyword, ignored:   /masterlist=X.DIR\n",
       0},
      {"keywords without their '/'",
       {{"NOVRAK.CFG",
         "/ADDLIST=A.LST\nanycase  \nMULTILINE=NO\nheader=New files\nANYCASE ON\n"
         "ADDLIST = B.LST\n\tSHARE\n  ADDLIST=C:\\X.LST\n"},
        {"UPLOADS.DIR", ""},
        {"A.LST", "A.ZIP\n"}},
       {"/B"},
       {},
       "novrak: NOVRAK.CFG line 2: ANYCASE is /ANYCASE without its '/', ignored\n"
       "novrak: NOVRAK.CFG line 3: MULTILINE is /MULTILINE without its '/', ignored\n"
       "novrak: NOVRAK.CFG line 4: HEADER= is /HEADER= without its '/', ignored\n"
       "novrak: NOVRAK.CFG line 8: ADDLIST= is /ADDLIST= without its '/', ignored\n",
       0},
      // The switches after the configuration's name leave blanks in the
      // command tail; its lines are named without them.
      {"a configuration named before the switches",
       {{"OWN.CFG", "anycase\n"}, {"UPLOADS.DIR", ""}},
       {"OWN.CFG", "/B"},
       {},
       "novrak: OWN.CFG line 1: ANYCASE is /ANYCASE without its '/', ignored\n",
       0},
      {"an /ADDLIST= with no name",
       {{"NOVRAK.CFG", "* lists\n/ADDLIST=\n"}, {"UPLOADS.DIR", ""}},
       {"/B"},
       {},
       "novrak: NOVRAK.CFG line 2: /ADDLIST=: Bad file name or number (error 52), skipped\n",
       2},
      {"a second header or start column for one list",
       {{"NOVRAK.CFG",
         "/HEADER=Never\n/HEADER=Never again\n/ADDLIST=a.lst\n/HEADER=A\n/DIRSTARTCOL=1\n"
         "/ADLIST=B.LST\n/HEADER=B\n/DIRSTARTCOL=1\n/HEADER=C\n/ADDLIST=B.LST\n/HEADER=B\n"},
        {"UPLOADS.DIR", ""},
        {"A.LST", "A.ZIP\n"},
        {"B.LST", "B.ZIP\n"}},
       {"/B"},
       {},
       "novrak: NOVRAK.CFG line 6: not a keyword, ignored: /ADLIST=B.LST\n"
       "novrak: NOVRAK.CFG line 7: /HEADER= again for A.LST, replaces line 4\n"
       "novrak: NOVRAK.CFG line 8: /DIRSTARTCOL= again for A.LST, replaces line 5\n"
       "novrak: NOVRAK.CFG line 9: /HEADER= again for A.LST, replaces line 7\n",
       0},
      // Control bytes of a name come out escaped, so each diagnostic is one
      // line and no escape sequence reaches a terminal; backslashes and bytes
      // from 128 up stay as they are.
      {"control bytes in a list name",
       {{"NOVRAK.CFG", "/ADDLIST=C:\\X\x1b[2J\tY\x01\x7f\xe9.LST\n"}, {"UPLOADS.DIR", ""}},
       {"/B"},
       {},
       "novrak: C:\\X\\x1b[2J\\tY\\x01\\x7f\xe9.LST: Bad file name (error 64), skipped\n",
       2},
      {"a name whose escapes outgrow one write",
       {{"NOVRAK.CFG", "/ADDLIST=" + std::string(600, '\x01') + "\n"}, {"UPLOADS.DIR", ""}},
       {"/B"},
       {},
       "novrak: " + repeated("\\x01", 600) + ": Bad file name (error 64), skipped\n",
       2},
      {"line feed and tab in a configuration name",
       {},
       {"/B", "a\nb\tc.cfg"},
       {},
       "novrak: A\\nB\\tC.CFG: Bad file name (error 64), missing configuration file\n",
       1},
      {"unhandled with no file in hand",
       {{"NOVRAK.CFG", ""}, {"UPLOADS.DIR", ""}},
       {},
       {},
       "novrak: error 62 (Input past end of file)\n",
       1},
  };
  // The sanitizers' own checks need descriptors of their own.
  if (!kSanitized) {
    // A.LST does exist here, so the descriptor limit is the only cause for skipping it. The limit
    // of 4 admits descriptors 0 to 3.
    all.push_back({"list skipped for want of descriptors",
                   {{"NOVRAK.CFG", "/ADDLIST=A.LST\n"}, {"UPLOADS.DIR", ""}, {"A.LST", "A.ZIP\n"}},
                   {"/B"},
                   open_files_limit(4),
                   "novrak: A.LST: Too many files (error 67), skipped\n",
                   2});
  }
  return all;
}

// A fixture class of its own, because GoogleTest wants all tests of one suite to share one fixture
// class, and the tests named Diagnostics use the plain one.
class DiagnosticsEvents : public Diagnostics {
 protected:
  // Writes the files in the order listed and removes nothing. An event with no files leaves the
  // directory as the event before it did, so a row that needs a file to be missing must use a name
  // that no earlier row creates.
  void put_files(const Event& event) const {
    for (const auto& [name, text] : event.files) put(name, text);
  }
};

TEST_F(DiagnosticsEvents, OneLinePerEvent) {
  for (const Event& event : events()) {
    // All events share one test, so the label is what tells which of them failed.
    SCOPED_TRACE(event.label);
    put_files(event);
    const ProcessResult result = run_with(event.arguments, event.options);
    // A mismatch does not stop the loop, so the remaining events still run; the console output is
    // printed to help find the cause.
    EXPECT_EQ(result.errors, event.errors) << result.output;
    if (event.exit_status >= 0) {
      EXPECT_EQ(result.exit_status, event.exit_status);
    }
  }
}

// With `2>&1` the console is all there is: the output is byte for byte that
// of a run with standard error apart.
TEST_F(DiagnosticsEvents, NoCopiesWhenStandardErrorIsStandardOutput) {
  for (const Event& event : events()) {
    SCOPED_TRACE(event.label);
    put_files(event);
    const ProcessResult apart = run_with(event.arguments, event.options);
    // A copy of the event's options, so that both runs have the same limits and differ only in
    // where standard error goes.
    ProcessOptions together_options = event.options;
    together_options.errors_to_output = true;
    // Puts the inputs back in case the first run changed them; otherwise the second run could
    // differ for a reason that has nothing to do with standard error.
    put_files(event);
    const ProcessResult together = run_with(event.arguments, together_options);
    // A diagnostic that leaked into the shared stream would show up here as extra bytes.
    EXPECT_EQ(together.output, apart.output);
    // Checked for every event, also for the one whose own expected status is -1.
    EXPECT_EQ(together.exit_status, apart.exit_status);
  }
}

// Lines that are no keyword, keywords without their '/' and a second
// /HEADER= change nothing but standard error: they are ignored, or replace
// what came before as they always did.
TEST_F(Diagnostics, SlipsLeaveTheRunAsItWas) {
  const struct {
    const char* clean;
    const char* slipped;
    const char* errors;
  } cases[] = {
      {"/ADDLIST=A.LST\n/OUTCATAT=20\n/HEADER=From A M! A\n",
       "/ADDLIST=A.LST\n/OUTCATAT=20\n/ADLIST=B.LST\n/HEADER=From A M! A\n /OUTCATAT=30\n",
       "novrak: NOVRAK.CFG line 3: not a keyword, ignored: /ADLIST=B.LST\n"
       "novrak: NOVRAK.CFG line 5: not a keyword, ignored:  /OUTCATAT=30\n"},
      {"/ADDLIST=A.LST\n/OUTCATAT=20\n/HEADER=From B M! B\n",
       "/ADDLIST=A.LST\nMULTILINE\n/OUTCATAT=20\n/HEADER=From A M! A\nOUTCATAT=30\n"
       "/HEADER=From B M! B\n",
       "novrak: NOVRAK.CFG line 2: MULTILINE is /MULTILINE without its '/', ignored\n"
       "novrak: NOVRAK.CFG line 5: OUTCATAT= is /OUTCATAT= without its '/', ignored\n"
       "novrak: NOVRAK.CFG line 6: /HEADER= again for A.LST, replaces line 4\n"},
  };
  put("UPLOADS.DIR", "OLD.ZIP\n");
  // OLD.ZIP is in the master list already and NEW.ZIP is not. The indented line below NEW.ZIP is a
  // continued description, which gives MULTILINE something to affect if it were obeyed without its
  // '/'.
  put("A.LST", "OLD.ZIP\nNEW.ZIP\n  more about it\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slipped);
    put("NOVRAK.CFG", c.clean);
    const ProcessResult clean = run({"/B"});
    // Must be read before the second run, which writes its list under the same name.
    const std::optional<std::string> clean_new_files = file("NEWFILES.DIR");
    put("NOVRAK.CFG", c.slipped);
    const ProcessResult slipped = run({"/B"});
    EXPECT_EQ(slipped.output, clean.output);
    EXPECT_EQ(file("NEWFILES.DIR"), clean_new_files);
    EXPECT_EQ(slipped.exit_status, 0);
    EXPECT_EQ(slipped.errors, c.errors);
  }
}

TEST_F(Diagnostics, CleanRunWritesNothing) {
  put("NOVRAK.CFG", "/ADDLIST=A.LST\n/ADDLIST=B.LST\n/HEADER=From B\n");
  put("UPLOADS.DIR", "OLD.ZIP\n");
  put("A.LST", "OLD.ZIP\nNEW.ZIP\n");
  put("B.LST", "OTHER.ZIP\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.errors, "");
  // Shows that the silence comes from a run that did its work: each list has one name missing from
  // the master list, since OLD.ZIP in A.LST does not count as new.
  EXPECT_NE(result.output.find("# new 1"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace novrak::testing
