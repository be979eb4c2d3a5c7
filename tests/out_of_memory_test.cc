// End-to-end runs under address-space limits: running out of memory is failure
// 7, reported like every other failure, with the files closed on whole lines;
// never an abort.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

using OutOfMemory = NovrakRun;

std::string entries(char initial, int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    list += initial + std::to_string(1000000 + i) + ".ZIP  1234  a file\n";
  }
  return list;
}

// Below some limit the dynamic loader cannot even map the C++ library: the
// program never starts. Such a run is told by its status 127 and the loader's
// message, with nothing on standard output, and is not one of NOVRAK's.
bool failed_before_main(const ProcessResult& result) {
  return result.exit_status == 127 && result.output.empty() &&
         result.errors.find("error while loading shared libraries") != std::string::npos;
}

TEST_F(OutOfMemory, EveryLimitEndsTheRunCleanly) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
  if (const char* valgrind = std::getenv("NOVRAK_TEST_VALGRIND"); valgrind && *valgrind == '1') {
    GTEST_SKIP() << "valgrind needs more address space than any limit";
  }
  // Enough names that the index grows past every limit swept.
  put("NOVRAK.CFG", "/ADDLIST=ONE.LST\n/HEADER=One\n/ADDLIST=TWO.LST\n");
  put("UPLOADS.DIR", entries('M', 20000));
  put("ONE.LST", entries('N', 40000));
  put("TWO.LST", entries('P', 40000));
  int out_of_memory = 0;
  int completed = 0;
  for (long limit = 4L << 20; limit <= 12L << 20; limit += 512L << 10) {
    SCOPED_TRACE(limit);
    std::remove(path("NEWFILES.DIR").c_str());
    ProcessOptions options;
    options.working_directory = dir_.path();
    options.address_space_limit = limit;
    const ProcessResult result = run_process(NOVRAK_BINARY, {"/B"}, options);
    if (failed_before_main(result)) continue;
    EXPECT_LT(result.exit_status, 128) << result.output << result.errors;
    EXPECT_EQ(result.output.find("terminate called"), std::string::npos);
    EXPECT_EQ(result.errors.find("terminate called"), std::string::npos);
    const std::optional<std::string> new_files = file("NEWFILES.DIR");
    if (new_files && !new_files->empty()) {
      EXPECT_TRUE(new_files->ends_with("\r\n"));
    }
    if (result.exit_status == 0) ++completed;
    if (result.output.find("Error  7  while reading") != std::string::npos ||
        ends_with_report(result.output, "Out of memory", 0)) {
      EXPECT_EQ(result.exit_status, 1);
      ++out_of_memory;
    }
  }
  // The sweep reaches both sides of the program's needs.
  EXPECT_GT(out_of_memory, 0);
  EXPECT_GT(completed, 0);
}

}  // namespace
}  // namespace novrak::testing
