/*
 * Checks the failure texts, the label and location a raised Failure carries, the layout of the
 * unhandled report, and how traps hand failures to their handlers. The tests share one global step
 * label. A test that leaves it changed sets it back to step::kDriver at its end, because the first
 * trap test expects that label after its run.
 */
#include "failure/failure.h"

#include <gtest/gtest.h>

#include <new>

#include "failure/trap.h"
#include "failure/unhandled_report.h"

namespace novrak {
namespace {

TEST(FailureTest, TextsOfNumbers) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {5, "Illegal function call"},    {6, "Overflow"},        {14, "Out of string space"},
      {52, "Bad file name or number"}, {61, "Disk full"},      {62, "Input past end of file"},
      {75, "Path/File access error"},  {76, "Path not found"}, {1, "Unprintable error"},
      {54, "Unprintable error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(failure_text(static_cast<FailureCode>(c.number)), c.text);
  }
}

// The label is read when the failure is raised, so it has to be set before the call.
TEST(FailureTest, RaiseCarriesCurrentLabel) {
  set_step_label(step::kScanEnd);
  try {
    raise_failure(FailureCode::kDiskFull);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 61);
    EXPECT_EQ(failure.label(), step::kScanEnd);
  }
  set_step_label(step::kDriver);
}

TEST(FailureTest, UnhandledReportLayout) {
  Failure failure(FailureCode::kOverflow, 0, CodeLocation{0x1A2B, 0x00FF});
  EXPECT_EQ(UnhandledReport(failure).text(),
            "\r\nOverflow in line 0 of module NOVRAK   at address 1A2B:00FF\r\n");
  // 200 has no enumerator and gets the fallback text; the zero segment and the 7 show that both
  // halves of the address are padded to four hex digits.
  Failure other(static_cast<FailureCode>(200), 40020, CodeLocation{0, 7});
  EXPECT_EQ(UnhandledReport(other).text(),
            "\r\nUnprintable error in line 40020 of module NOVRAK   at address 0000:0007\r\n");
}

TEST(FailureTest, LocationIsTheRaisingCall) {
  // The raising call stands two lines below this one, hence the + 2; a line put in between makes
  // the test fail.
  const unsigned line = __LINE__ + 2;
  try {
    raise_failure(FailureCode::kOverflow);
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.location().offset, line);
    EXPECT_EQ(failure.location().segment, CodeLocation::of(__FILE__, 1).segment);
  }
}

TEST(FailureTest, LocationIsStableAndDistinguishesLines) {
  CodeLocation a = CodeLocation::of(__FILE__, __LINE__);
  CodeLocation b = CodeLocation::of(__FILE__, __LINE__);
  EXPECT_EQ(a.segment, b.segment);
  EXPECT_NE(a.offset, b.offset);
}

// The handler sees its own label, while the label from before the call is back once run_trapped
// returns.
TEST(TrapTest, HandlerGetsFailureWithItsLabelAndTheLabelIsPutBackAfter) {
  int seen = 0;
  StepLabel label_in_handler = 0;
  run_trapped(
      Trap::kNotFound, [] { raise_failure(FailureCode::kFileNotFound); },
      [&](const Failure& failure) {
        seen = failure.number();
        label_in_handler = current_step_label();
      });
  EXPECT_EQ(seen, 53);
  EXPECT_EQ(label_in_handler, step::kNotFoundHandler);
  EXPECT_EQ(current_step_label(), step::kDriver);
}

// The handler's failure leaves run_trapped before its last line, so the scan handler's label stays
// in force and the test has to reset it.
TEST(TrapTest, FailureInsideHandlerIsNotTrapped) {
  try {
    run_trapped(
        Trap::kScan, [] { raise_failure(FailureCode::kDeviceIoError); },
        [](const Failure&) { raise_failure(FailureCode::kIllegalFunctionCall); });
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 5);
    EXPECT_EQ(failure.label(), step::kScanHandler);
  }
  set_step_label(step::kDriver);
}

// The bad_alloc becomes a Failure before the handler's label is set, so it still carries kScanBody
// from the body. The test sets no reserve aside; freeing a null pointer does nothing.
TEST(TrapTest, RunningOutOfMemoryIsFailureSevenOfTheStepThatRanOut) {
  int seen = 0;
  StepLabel label = 0;
  run_trapped(
      Trap::kScan,
      [] {
        set_step_label(step::kScanBody);
        throw std::bad_alloc();
      },
      [&](const Failure& failure) {
        seen = failure.number();
        label = failure.label();
      });
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(label, step::kScanBody);
}

}  // namespace
}  // namespace novrak
