// End-to-end runs that check what a run may write: never through a closed
// standard descriptor into a file, never through a symbolic link out of the
// directory, while lists are still read through links.
#include <gtest/gtest.h>

#include <filesystem>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using WrittenFiles = NovrakRun;

// A run with all descriptors open sets the expected list, and runs with some closed must match it.
// The system gives a newly opened file the lowest free number, so with 1 or 2 closed a data file
// could take that place and receive the messages meant for the screen.
TEST_F(WrittenFiles, ClosedStandardDescriptorsNeverReachTheFiles) {
  // A missing list gives the run a standard-error line as well.
  put("NOVRAK.CFG", "/ADDLIST=ONE.LST\n/HEADER=One\n/ADDLIST=MISSING.LST\n/ADDLIST=TWO.LST\n");
  put("UPLOADS.DIR", "OLD.ZIP\n");
  put("ONE.LST", "OLD.ZIP\nFRESH.ZIP  1234  fresh\n");
  put("TWO.LST", "OTHER.ZIP\n");
  const ProcessResult normal = run({"/B"});
  ASSERT_EQ(normal.exit_status, 2);
  const std::optional<std::string> expected = file("NEWFILES.DIR");
  // OLD.ZIP is missing here because UPLOADS.DIR already holds it; the other two names are new.
  ASSERT_EQ(expected, " ONE\r\nFRESH.ZIP  1234  fresh\r\nOTHER.ZIP\r\n");
  const std::vector<int> cases[] = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  for (const auto& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    // Without this, the list left by the previous run could pass for the output of this one.
    std::filesystem::remove(path("NEWFILES.DIR"));
    ProcessOptions options;
    options.closed_descriptors = closed;
    const ProcessResult result = run_with({"/B"}, options);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(file("NEWFILES.DIR"), expected);
    // The configuration is a file the run opens too, so stray output could just as well end up
    // there.
    EXPECT_EQ(file("NOVRAK.CFG"),
              crlf("/ADDLIST=ONE.LST\n/HEADER=One\n/ADDLIST=MISSING.LST\n/ADDLIST=TWO.LST\n"));
  }
}

// A directory outside the run's, and what it holds.
struct Elsewhere {
  // Being a ScopedTempDir of its own, it lies outside the run's directory, so a link to it really
  // leads out.
  ScopedTempDir dir;
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    // Lists one level only, in no fixed order, so a comparison with several names would need
    // sorting first.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename());
    }
    return names;
  }
};

// Plants a link at the list's own name or at a directory on its path, each in upper and lower
// case. Every run must end with the access error and status 1.
TEST_F(WrittenFiles, NewFilesListIsNeverWrittenThroughALink) {
  Elsewhere elsewhere;
  write_file(elsewhere.dir.file("VICTIM.TXT"), "precious");
  const struct {
    const char* label;
    const char* link;
    std::string target;
    const char* configuration;
  } cases[] = {
      {"the list's own name", "NEWFILES.DIR", elsewhere.dir.file("VICTIM.TXT"), ""},
      {"a dangling link", "newfiles.dir", elsewhere.dir.file("CREATED.TXT"), ""},
      {"a directory on its path", "OUT", elsewhere.dir.path(), "/OUTFILE=C:\\OUT\\NEW.DIR\n"},
      {"a directory on its path, lower case", "out", elsewhere.dir.path(),
       "/OUTFILE=OUT\\VICTIM.TXT\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    put("NOVRAK.CFG", std::string(c.configuration) + "/ADDLIST=ONE.LST\n");
    put("UPLOADS.DIR", "");
    put("ONE.LST", "FRESH.ZIP\n");
    // The link is made after the input files and removed at the end of each round, so the next
    // case meets only its own link.
    std::filesystem::create_symlink(c.target, path(c.link));
    const ProcessResult result = run({"/B"});
    EXPECT_TRUE(ends_with_report(result.output, "Path/File access error", 0)) << result.output;
    EXPECT_EQ(result.exit_status, 1);
    // A write through the dangling link would show up here as CREATED.TXT, while one through a
    // link to the existing file would change the text checked next.
    EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{"VICTIM.TXT"});
    EXPECT_EQ(read_file(elsewhere.dir.file("VICTIM.TXT")), "precious");
    std::filesystem::remove(path(c.link));
  }
}

// The counterpart for reading: a link to a directory outside may be followed when a list is only
// read.
TEST_F(WrittenFiles, ListsAreReadThroughALinkedDirectory) {
  Elsewhere elsewhere;
  // The file is Collected/Other.lst while the configuration asks for OTHER.LST, so the lookup
  // behind the link must also ignore case.
  write_file(elsewhere.dir.file("Collected/Other.lst"), crlf("FRESH.ZIP  1234  fresh\n"));
  std::filesystem::create_symlink(elsewhere.dir.file("Collected"), path("LISTS"));
  put("NOVRAK.CFG", "/ADDLIST=C:\\LISTS\\OTHER.LST\n");
  put("UPLOADS.DIR", "");
  const ProcessResult result = run({"/B"});
  // The list has one entry and the uploads list is empty, so one is read and one is new.
  EXPECT_TRUE(result.output.ends_with("Processing BBS list C:\\LISTS\\OTHER.LST 1   # new 1 \r\n"))
      << result.output;
  EXPECT_EQ(file("NEWFILES.DIR"), "FRESH.ZIP  1234  fresh\r\n");
  EXPECT_EQ(result.exit_status, 0);
}

}  // namespace
}  // namespace novrak::testing
