// End-to-end runs that check what a run may write: never through a closed
// standard descriptor into a file, never through a symbolic link out of the
// directory, while lists are still read through links.
#include <gtest/gtest.h>

#include <filesystem>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

class WrittenFiles : public NovrakRun {
 protected:
  ProcessResult run_with(ProcessOptions options, const std::vector<std::string>& arguments) {
    options.working_directory = dir_.path();
    return run_process(NOVRAK_BINARY, arguments, options);
  }
};

TEST_F(WrittenFiles, ClosedStandardDescriptorsNeverReachTheFiles) {
  // A missing list gives the run a standard-error line as well.
  put("NOVRAK.CFG", "/ADDLIST=ONE.LST\n/HEADER=One\n/ADDLIST=MISSING.LST\n/ADDLIST=TWO.LST\n");
  put("UPLOADS.DIR", "OLD.ZIP\n");
  put("ONE.LST", "OLD.ZIP\nFRESH.ZIP  1234  fresh\n");
  put("TWO.LST", "OTHER.ZIP\n");
  const ProcessResult normal = run({"/B"});
  ASSERT_EQ(normal.exit_status, 2);
  const std::optional<std::string> expected = file("NEWFILES.DIR");
  ASSERT_EQ(expected, " ONE\r\nFRESH.ZIP  1234  fresh\r\nOTHER.ZIP\r\n");
  const std::vector<int> cases[] = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  for (const auto& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    std::filesystem::remove(path("NEWFILES.DIR"));
    ProcessOptions options;
    options.closed_descriptors = closed;
    const ProcessResult result = run_with(options, {"/B"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(file("NEWFILES.DIR"), expected);
    EXPECT_EQ(file("NOVRAK.CFG"),
              crlf("/ADDLIST=ONE.LST\n/HEADER=One\n/ADDLIST=MISSING.LST\n/ADDLIST=TWO.LST\n"));
  }
}

}  // namespace
}  // namespace novrak::testing
