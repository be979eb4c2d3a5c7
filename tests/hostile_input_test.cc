// End-to-end runs of the built binary on hostile input: binary files as lists
// and as the master list, a line too long to read, a thousand lists, a
// configuration that is a directory, a device as a list, control bytes and
// bytes from 128 up in names, and a 100 MB list read in bounded memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using HostileInput = NovrakRun;

// `size` bytes from a fixed seed. Without Ctrl-Z the whole file is read;
// with it, reading ends at the first one.
std::string random_bytes(std::size_t size, bool ctrl_z) {
  std::mt19937 engine(20240601);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(engine() & 0xff);
    if (!ctrl_z && byte == 26) byte = 'Z';
  }
  return bytes;
}

bool ends_with(const std::string& text, std::string_view end) { return text.ends_with(end); }

// The run either ends normally or ends with a message of its own; never by a
// crash, a signal or a sanitizer report.
void expect_clean_ending(const ProcessResult& result) {
  EXPECT_TRUE(result.exit_status == 0 || result.exit_status == 1) << result.exit_status;
  if (result.exit_status == 0) {
    EXPECT_EQ(result.errors, "");
  } else {
    EXPECT_TRUE(result.errors.starts_with("novrak: error ")) << result.errors;
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
  }
  EXPECT_TRUE(ends_with(result.output, "\r\n"));
  if (result.exit_status == 1) {
    EXPECT_TRUE(ends_with(result.output, "Aborting...\r\n"));
  }
}

TEST_F(HostileInput, RandomBytesAsListsAndAsMasterList) {
  const std::string with_ctrl_z = random_bytes(64 * 1024, true);
  const std::string without_ctrl_z = random_bytes(256 * 1024, false);
  const struct {
    const char* label;
    const std::string& master;
    const std::string& list;
  } cases[] = {
      {"binary list", "", with_ctrl_z},
      {"binary list without Ctrl-Z", "", without_ctrl_z},
      {"binary master list", with_ctrl_z, "A.ZIP\r\n"},
      {"binary master list without Ctrl-Z", without_ctrl_z, "A.ZIP\r\n"},
      {"binary master and list", without_ctrl_z, without_ctrl_z},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    put("NOVRAK.CFG", "/ADDLIST=BINARY.LST\n");
    put_bytes("UPLOADS.DIR", c.master);
    put_bytes("BINARY.LST", c.list);
    const ProcessResult result = run({"/B"});
    expect_clean_ending(result);
    const std::optional<std::string> new_files = file("NEWFILES.DIR");
    ASSERT_TRUE(new_files.has_value());
    EXPECT_TRUE(new_files->empty() || ends_with(*new_files, "\r\n"));
    if (&c.master == &c.list) {
      EXPECT_EQ(*new_files, "");  // every name is in the master
    }
  }
}

// A list with a line too long to read is cut short there and the run goes
// on; in the master list the index would be incomplete, so the run ends.
TEST_F(HostileInput, LineTooLongCutsTheListShortOrEndsTheRun) {
  const std::string long_line(40000, 'X');
  const struct {
    const char* label;
    std::string master;
    std::string second_list;
    std::string console;
    std::optional<std::string> new_files;
    std::string errors;
    int exit_status;
  } cases[] = {
      {"as the only line of a list", "", long_line,
       "Processing BBS list LONG.LSTError  5  while reading LONG.LST\r\n"
       "Skipping the rest of this list\r\n"
       "Processing BBS list AFTER.LST 1   # new 1 \r\n",
       "NEW.ZIP\r\n LONG ONE\r\nAFTER.ZIP\r\n",
       "novrak: LONG.LST line 1: Illegal function call (error 5), rest of the list skipped\n", 2},
      {"after an entry of a list", "", "LATE.ZIP\r\n" + long_line + "\r\nNEVER.ZIP\r\n",
       "Processing BBS list LONG.LST 1 Error  5  while reading LONG.LST\r\n"
       "Skipping the rest of this list\r\n"
       "Processing BBS list AFTER.LST 1   # new 1 \r\n",
       "NEW.ZIP\r\n LONG ONE\r\nLATE.ZIP\r\nAFTER.ZIP\r\n",
       "novrak: LONG.LST line 2: Illegal function call (error 5), rest of the list skipped\n", 2},
      {"in the master list", long_line, "",
       "Indexing UPLOADS.DIRError  5  while reading UPLOADS.DIR\r\nAborting...\r\n", std::nullopt,
       "novrak: error 5 (Illegal function call) while reading UPLOADS.DIR\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(path("NEWFILES.DIR"));
    put("NOVRAK.CFG",
        "/ADDLIST=FIRST.LST\n/ADDLIST=LONG.LST\n/HEADER=Long one\n/ADDLIST=AFTER.LST\n");
    put_bytes("UPLOADS.DIR", c.master);
    put("FIRST.LST", "NEW.ZIP\n");
    put_bytes("LONG.LST", c.second_list);
    put("AFTER.LST", "AFTER.ZIP\n");
    const ProcessResult result = run({"/B"});
    EXPECT_TRUE(ends_with(result.output, c.console)) << result.output;
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(file("NEWFILES.DIR"), c.new_files);
  }
}

std::size_t occurrences(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

class ThousandLists : public HostileInput {
 protected:
  void SetUp() override {
    std::string configuration;
    for (int i = 0; i < 1000; ++i) configuration += "/ADDLIST=LIST.LST\n";
    put("NOVRAK.CFG", configuration);
    put("UPLOADS.DIR", "");
    put("LIST.LST", "ONLY.ZIP\n");
    result_ = run({"/B"});
  }

  ProcessResult result_;
};

TEST_F(ThousandLists, AreAllProcessed) {
  EXPECT_NE(result_.output.find("# of file lists to process .... 1000 \r\n"), std::string::npos);
  EXPECT_EQ(occurrences(result_.output, "Processing BBS list LIST.LST"), 1000u);
  EXPECT_EQ(occurrences(result_.output, "  # new 1 \r\n"), 1u);
  EXPECT_EQ(occurrences(result_.output, "  # new 0 \r\n"), 999u);
  EXPECT_EQ(file("NEWFILES.DIR"), "ONLY.ZIP\r\n");
  EXPECT_EQ(result_.exit_status, 0);
}

// The progress counter of every list stands on that list's line in stream
// mode, however many passes came before.
TEST_F(ThousandLists, EachListKeepsItsCounterOnItsLine) {
  EXPECT_EQ(occurrences(result_.output, "Processing BBS list LIST.LST 1   # new 0 \r\n"), 999u);
}

TEST_F(HostileInput, ConfigurationThatIsADirectoryIsMissing) {
  const struct {
    std::vector<std::string> arguments;
    const char* directory;
    const char* message;
  } cases[] = {
      {{"/B", "confdir"}, "confdir", "Missing configuration file CONFDIR\r\n"},
      {{"/B"}, "NOVRAK.CFG", "Missing configuration file NOVRAK.CFG\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::filesystem::create_directory(path(c.directory));
    const ProcessResult result = run(c.arguments);
    EXPECT_EQ(result.output, c.message);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_FALSE(file_exists(path("NEWFILES.DIR")));
    std::filesystem::remove(path(c.directory));
  }
}

TEST_F(HostileInput, DevNullThroughALinkReadsAsAnEmptyList) {
  put("NOVRAK.CFG", "/ADDLIST=null.lst\n/HEADER=Nothing\n/ADDLIST=after.lst\n");
  put("UPLOADS.DIR", "");
  put("AFTER.LST", "AFTER.ZIP\n");
  std::filesystem::create_symlink("/dev/null", path("NULL.LST"));
  const ProcessResult result = run({"/B"});
  EXPECT_NE(result.output.find("Processing BBS list NULL.LST  # new 0 \r\n"
                               "Processing BBS list AFTER.LST 1   # new 1 \r\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(file("NEWFILES.DIR"), " NOTHING\r\nAFTER.ZIP\r\n");
  EXPECT_EQ(result.exit_status, 0);
}

// In stream mode the bytes of names reach standard output unchanged (only
// upper-cased); a control byte makes a name bad, a byte from 128 up does not.
TEST_F(HostileInput, ControlAndHighBytesInNamesGoThroughInStreamMode) {
  const std::string escape = "\x1b[2J\x1b]0;x\x07";
  const std::string high = "\x9b\xe9\xff";
  {
    SCOPED_TRACE("configuration file names");
    const ProcessResult missing = run({"/B", "c" + escape + ".cfg"});
    EXPECT_EQ(missing.output, "Missing configuration file C\x1b[2J\x1b]0;X\x07.CFG\r\n");
    EXPECT_EQ(missing.exit_status, 1);

    put_bytes(high + ".CFG", "");
    put("UPLOADS.DIR", "");
    const ProcessResult found = run({"/B", high + ".cfg"});
    SummaryValues values;
    values.configuration = high + ".CFG";
    EXPECT_EQ(found.output.substr(0, summary_text(values).size()), summary_text(values));
    EXPECT_EQ(found.exit_status, 0);
  }
  {
    SCOPED_TRACE("list paths");
    put("NOVRAK.CFG",
        "/ADDLIST=a" + escape + "b.lst\n/ADDLIST=t\tab.lst\n/ADDLIST=" + high + "x.lst\n");
    put_bytes(high + "X.LST", "NEW.ZIP\r\n");
    const ProcessResult result = run({"/B"});
    EXPECT_NE(result.output.find("Processing BBS list A\x1b[2J\x1b]0;X\x07"
                                 "B.LST not found - skipping\r\n"
                                 "Processing BBS list T\tAB.LST not found - skipping\r\n"
                                 "Processing BBS list " +
                                 high + "X.LST 1   # new 1 \r\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(file("NEWFILES.DIR"), "NEW.ZIP\r\n");
    EXPECT_EQ(result.exit_status, 2);  // two lists skipped
  }
}

// The largest resident set of the children waited for so far, in KiB.
long children_peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

// A list of short lines, `size` bytes, with a thousand names over and over.
std::string short_lines(std::size_t size) {
  std::string lines;
  lines.reserve(size + 64);
  for (int i = 0; lines.size() < size; ++i) {
    lines += "FILE" + std::to_string(1000 + i % 1000) + ".ZIP  12345  01-01-90  desc\r\n";
  }
  return lines;
}

TEST_F(HostileInput, HundredMegabyteListRunsInBoundedMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' own memory hides the program's";
  put("NOVRAK.CFG", "/ADDLIST=SMALL.LST\n");
  put("UPLOADS.DIR", "");
  put_bytes("SMALL.LST", short_lines(1 << 20));
  ASSERT_EQ(run({"/B"}).exit_status, 0);
  const long small_peak = children_peak_kib();

  put("NOVRAK.CFG", "/ADDLIST=BIG.LST\n");
  put_bytes("BIG.LST", short_lines(100 << 20));
  const ProcessResult result = run({"/B"});
  ASSERT_EQ(result.exit_status, 0);
  EXPECT_TRUE(ends_with(result.output, "  # new 1000 \r\n"));
  // The peak over both runs: the big list may not need more than the small one.
  const long peak = children_peak_kib();
  EXPECT_LE(peak, small_peak + 2048);
  EXPECT_LT(peak, 16 * 1024);
}

}  // namespace
}  // namespace novrak::testing
