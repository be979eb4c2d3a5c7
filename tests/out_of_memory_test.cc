// End-to-end runs under address-space limits: running out of memory is failure
// 7, reported like every other failure, with the files closed on whole lines;
// never an abort.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "novrak_run.h"

namespace novrak::testing {
namespace {

std::string entries(char initial, int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    list += initial + std::to_string(1000000 + i) + ".ZIP  1234  a file\n";
  }
  return list;
}

// Below some limit the dynamic loader cannot even map the C++ library or set
// up the first thread: the program never starts. Such a run ends with status
// 127 and nothing on standard output, and is not one of NOVRAK's, which never
// ends with 127 and writes its report to standard output. What the loader
// writes on standard error differs between C libraries and their versions,
// so it is not looked at.
bool failed_before_main(const ProcessResult& result) {
  return result.exit_status == 127 && result.output.empty();
}

TEST(FailedBeforeMain, TellsTheLoadersEndsFromNovraksOwn) {
  const std::string own_report =
      "\r\nOut of memory in line 0 of module NOVRAK   at address B8D0:0086\r\n";
  const struct {
    const char* what;
    ProcessResult result;
    bool before_main;
  } cases[] = {
      {"shared library not mapped",
       {127, "",
        "./novrak: error while loading shared libraries: libc.so.6: "
        "failed to map segment from shared object\n"},
       true},
      {"thread data not set up",
       {127, "", "./novrak: cannot allocate TLS data structures for initial thread\n"},
       true},
      {"bare wording", {127, "", "out of memory\n"}, true},
      {"nothing written", {127, "", ""}, true},
      {"NOVRAK's own error 7", {1, own_report, "novrak: error 7 (Out of memory)\n"}, false},
      {"status 127 after output", {127, own_report, "out of memory\n"}, false},
      {"a completed run", {0, "NOVRAK version 1.0\r\n", ""}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failed_before_main(c.result), c.before_main) << c.what;
  }
}

class OutOfMemory : public NovrakRun {
 protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
    if (const char* valgrind = std::getenv("NOVRAK_TEST_VALGRIND"); valgrind && *valgrind == '1') {
      GTEST_SKIP() << "valgrind needs more address space than any limit";
    }
  }

  ProcessResult run_limited(long limit) const {
    ProcessOptions options;
    options.address_space_limit = limit;
    return run_with({"/B"}, options);
  }

  // The smallest limit, to a page, at which the program itself runs: past
  // the loader, which needs room for the shared libraries the program links
  // (libarchive and what that links, differing from system to system) and
  // below it fails, or crashes setting up the first thread, before main.
  long loader_floor() const {
    constexpr long kPage = 4096;
    long fails = kPage;
    long starts = 1L << 30;
    while (starts - fails > kPage) {
      const long middle = (fails + starts) / 2 / kPage * kPage;
      const ProcessResult result = run_limited(middle);
      const bool ran = !result.output.empty() || result.exit_status <= 2;
      (ran ? starts : fails) = middle;
    }
    return starts;
  }
};

// Every page of address space from where the loader fails up to where a small
// run completes: the narrow band in which the start-up reserve itself cannot
// be had, and the first steps of the run, end with failure 7.
TEST_F(OutOfMemory, EveryLimitAtStartEndsWithFailure7) {
  put("NOVRAK.CFG", "/ADDLIST=ONE.LST\n");
  put("UPLOADS.DIR", "OLD.ZIP\n");
  put("ONE.LST", "NEW.ZIP\n");
  constexpr long kPage = 4096;
  constexpr long kCeiling = 64L << 20;
  int out_of_memory = 0;
  const long floor = loader_floor();
  const long ceiling = floor + kCeiling;
  long limit = floor;
  for (; limit < ceiling; limit += kPage) {
    SCOPED_TRACE(limit);
    std::remove(path("NEWFILES.DIR").c_str());
    const ProcessResult result = run_limited(limit);
    if (failed_before_main(result)) continue;
    if (result.exit_status == 0) {
      EXPECT_EQ(file("NEWFILES.DIR"), "NEW.ZIP\r\n");
      break;
    }
    ASSERT_EQ(result.exit_status, 1) << result.output << result.errors;
    // "error 7 (Out of memory)" or "...: Out of memory (error 7), ..."
    EXPECT_NE(result.errors.find("Out of memory"), std::string::npos) << result.errors;
    ++out_of_memory;
  }
  EXPECT_LT(limit, ceiling) << "no limit let the run complete";
  EXPECT_GT(out_of_memory, 0);
}

TEST_F(OutOfMemory, EveryLimitEndsTheRunCleanly) {
  // Enough names that the index grows past every limit swept.
  put("NOVRAK.CFG", "/ADDLIST=ONE.LST\n/HEADER=One\n/ADDLIST=TWO.LST\n");
  put("UPLOADS.DIR", entries('M', 20000));
  put("ONE.LST", entries('N', 40000));
  put("TWO.LST", entries('P', 40000));
  int out_of_memory = 0;
  int completed = 0;
  const long floor = loader_floor();
  for (long limit = floor; limit <= floor + (8L << 20); limit += 512L << 10) {
    SCOPED_TRACE(limit);
    std::remove(path("NEWFILES.DIR").c_str());
    const ProcessResult result = run_limited(limit);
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
