// End-to-end runs of the help and version requests: only a command tail that is
// exactly the request is answered; every other tail names a configuration file.
#include <gtest/gtest.h>

#include <sstream>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using Help = NovrakRun;

std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const auto& argument : arguments) text += "[" + argument + "]";
  return text;
}

TEST_F(Help, RequestsAreAnsweredOnStandardOutput) {
  const std::vector<std::vector<std::string>> requests = {
      {"/?"}, {"--help"}, {"--HELP"}, {"--Help"}, {"-h"}, {"-H"}, {"-?"}};
  for (const auto& arguments : requests) {
    SCOPED_TRACE(joined(arguments));
    const ProcessResult result = run(arguments);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output.rfind("Usage: novrak [/B] [/SHARE] [/Q] [configuration-file]\n", 0), 0u)
        << result.output;
    EXPECT_EQ(result.errors, "");
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 79u) << line;
    }
  }
}

// The usage names every exit status, and no longer asks for CR LF line ends.
TEST_F(Help, UsageListsTheExitStatuses) {
  const ProcessResult result = run({"-h"});
  for (const std::string status : {"0", "1", "2", "129", "130", "143"}) {
    EXPECT_NE(result.output.find("\n  " + status + " "), std::string::npos) << status;
  }
  EXPECT_EQ(result.output.find("CR LF line ends"), std::string::npos) << result.output;
}

TEST_F(Help, UsageNamesTheCheck) {
  const ProcessResult result = run({"--help"});
  EXPECT_NE(result.output.find("\n       novrak --check [/SHARE] [configuration-file]\n"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("\n  --check "), std::string::npos) << result.output;
}

TEST_F(Help, VersionRequest) {
  for (const std::string argument : {"--version", "--VERSION", "-v", "-V"}) {
    SCOPED_TRACE(argument);
    const ProcessResult result = run({argument});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "NOVRAK version 1.0\n");
  }
}

// Anything more or less than the request is read as an ordinary command line,
// so here it names a configuration file that does not exist.
TEST_F(Help, OtherTailsNameAConfigurationFile) {
  const struct {
    std::vector<std::string> arguments;
    std::string configuration_name;
  } cases[] = {
      {{"/?", "/B"}, "/? "},
      {{"--help", "my.cfg"}, "--HELP MY.CFG"},
      {{"--help "}, "--HELP "},
      {{"/??"}, "/??"},
      {{"--versions"}, "--VERSIONS"},
      {{"-hx"}, "-HX"},
      {{"-h", "-v"}, "-H -V"},
      {{"-?", "x"}, "-? X"},
      {{"-v "}, "-V "},
      {{"/?", "x"}, "/? X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.arguments));
    const ProcessResult result = run(c.arguments);
    EXPECT_EQ(result.output, "Missing configuration file " + c.configuration_name + "\r\n");
    EXPECT_EQ(result.exit_status, 1);
  }
}

}  // namespace
}  // namespace novrak::testing
