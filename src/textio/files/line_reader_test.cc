#include "textio/files/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "failure/run_end.h"
#include "support/failure_number.h"
#include "support/fault_injecting_file_system.h"
#include "support/reading_cases.h"
#include "support/test_support.h"
#include "textio/files/posix_file_system.h"
#include "textio/interrupt.h"

namespace novrak {
namespace {

using testing::ScopedTempDir;
using testing::write_file;

// The two doors the program takes lines by: a block of whole lines at a
// time, or one line at a time. Every line-start kernel the processor can run
// is a way of its own.
struct Way {
  std::string name;
  LineStartKernel kernel;
  bool in_blocks;
};

std::vector<Way> ways() {
  std::vector<Way> ways{{"one at a time", chosen_line_start_kernel(), false}};
  for (const NamedLineStartKernel& kernel : usable_line_start_kernels()) {
    ways.push_back({std::string("in blocks, ") + kernel.name, kernel.kernel, true});
  }
  return ways;
}

// Takes the lines of `reader` the way given: the end-of-file test before
// every line taken alone, or every block until an empty one; the numbers of
// the blocks' lines must follow on from each other.
std::vector<std::string> take_lines(LineReader& reader, const Way& way) {
  std::vector<std::string> lines;
  while (true) {
    if (way.in_blocks) {
      const LineBlock block = reader.read_block();
      if (block.count == 0) return lines;
      EXPECT_EQ(block.first_number, static_cast<std::int64_t>(lines.size()) + 1);
      for (std::size_t i = 0; i < block.count; ++i) lines.emplace_back(block.line(i));
      continue;
    }
    if (reader.end_of_file()) return lines;
    lines.emplace_back(reader.read_line());
  }
}

class LineReaderTest : public ::testing::Test {
 protected:
  // Opens LIST.TXT holding `bytes`, read through `file_system`.
  LineReader open(const std::string& bytes, FileSystem& file_system, const Way& way = ways()[0]) {
    write_file(dir_.file("LIST.TXT"), bytes);
    return LineReader(file_system.open_for_read(resolve_name("LIST.TXT")), way.kernel);
  }

  // The lines of a file holding `bytes`, taken the way given. Afterwards a
  // read must fail with 62.
  std::vector<std::string> lines_of(const std::string& bytes, FileSystem& file_system,
                                    const Way& way = ways()[0]) {
    LineReader reader = open(bytes, file_system, way);
    std::vector<std::string> lines = take_lines(reader, way);
    EXPECT_EQ(failure_number([&] { reader.read_line(); }), 62);
    EXPECT_TRUE(reader.end_of_file());
    return lines;
  }

  ScopedTempDir dir_;
  PosixFileSystem posix_{dir_.path()};
};

TEST_F(LineReaderTest, ReadingTable) {
  for (const Way& way : ways()) {
    for (const auto& c : testing::kReadingCases) {
      SCOPED_TRACE(::testing::PrintToString(c.bytes) + " " + way.name);
      EXPECT_EQ(lines_of(c.bytes, posix_, way), c.lines);
    }
  }
}

// The look-ahead after a CR and the end-of-file test must give the same lines
// wherever the host's blocks end.
TEST_F(LineReaderTest, ReadingTableInSmallBlocks) {
  for (const Way& way : ways()) {
    for (std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, LineReader::kReadSize}) {
      for (const auto& c : testing::kReadingCases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes) + " in blocks of " + std::to_string(block) +
                     " " + way.name);
        FaultInjectingFileSystem small_reads(posix_);
        small_reads.limit_reads(block);
        EXPECT_EQ(lines_of(c.bytes, small_reads, way), c.lines);
      }
    }
  }
}

TEST_F(LineReaderTest, LinesAcrossTheHostBlockSize) {
  // Lines of 100 bytes, then one whose CR is the last byte of the first block
  // read and whose LF starts the next, then lines of every length from 0 to
  // 299 that straddle the later block ends.
  constexpr std::size_t kBlock = LineReader::kReadSize;
  const std::size_t full_lines = kBlock / 100 - 1;
  std::vector<std::string> lines(full_lines, std::string(98, 'a'));
  lines.push_back(std::string(kBlock - 1 - 100 * full_lines, 'b'));
  for (int i = 0; i < 2000; ++i) lines.push_back(std::string(i % 300, 'c' + i % 20));
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  ASSERT_EQ(bytes.substr(kBlock - 1, 2), "\r\n");

  for (const Way& way : ways()) {
    SCOPED_TRACE(way.name);
    FaultInjectingFileSystem counted(posix_);
    LineReader reader = open(bytes, counted, way);
    EXPECT_EQ(take_lines(reader, way), lines);
    EXPECT_EQ(counted.calls(HostOperation::kRead), static_cast<int>(bytes.size() / kBlock + 2));
  }
}

TEST_F(LineReaderTest, NothingIsReadAfterCtrlZ) {
  FaultInjectingFileSystem byte_by_byte(posix_);
  byte_by_byte.limit_reads(1);
  EXPECT_EQ(lines_of("abc\x1a"
                     "def\r\n",
                     byte_by_byte),
            std::vector<std::string>{"abc"});
  EXPECT_EQ(byte_by_byte.calls(HostOperation::kRead), 4);
}

TEST_F(LineReaderTest, TheEndIsReadOnce) {
  FaultInjectingFileSystem counted(posix_);
  LineReader reader = open("", counted);
  EXPECT_TRUE(reader.end_of_file());
  EXPECT_TRUE(reader.end_of_file());
  EXPECT_EQ(failure_number([&] { reader.read_line(); }), 62);
  EXPECT_EQ(counted.calls(HostOperation::kRead), 1);
}

TEST_F(LineReaderTest, LineLengthLimit) {
  const std::string longest(32766, 'x');
  const struct {
    std::string bytes;
    int failure;
  } cases[] = {
      {longest + "\r\n", 0},
      {longest, 0},
      {longest + std::string(5, '\0') + "\r\n", 0},
      {longest + "x\r\n", 5},
      {longest + "\n", 0},
      {longest + "x\n", 5},
      {std::string(40000, 'x'), 5},
      {"a\r\n" + longest + "\r\nb\r\n", 0},
      {"a\r\n" + longest + "x\r\nb\r\n", 5},
  };
  for (const Way& way : ways()) {
    for (std::size_t block : {65536, 3}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes in blocks of " +
                     std::to_string(block) + " " + way.name);
        FaultInjectingFileSystem reads(posix_);
        reads.limit_reads(block);
        LineReader reader = open(c.bytes, reads, way);
        std::vector<std::string> lines;
        EXPECT_EQ(failure_number([&] { lines = take_lines(reader, way); }), c.failure);
        if (c.failure == 0) {
          EXPECT_NE(std::find(lines.begin(), lines.end(), longest), lines.end());
        }
      }
    }
  }
}

TEST_F(LineReaderTest, ReadFailureLeavesTheFileReadable) {
  FaultInjectingFileSystem faults(posix_);
  faults.limit_reads(4);
  faults.fail_call(HostOperation::kRead, 2, EIO);
  LineReader reader = open("abcdefgh\r\n", faults);
  EXPECT_EQ(failure_number([&] { reader.read_line(); }), 57);
  EXPECT_FALSE(reader.end_of_file());
  // The failed read took nothing, and what came before it stays.
  EXPECT_EQ(reader.read_line(), "abcdefgh");
}

// A block holds the lines that came whole with one read; the unfinished one
// waits for the next read, moved to the front of the buffer.
TEST_F(LineReaderTest, ABlockHoldsTheWholeLinesOfOneRead) {
  FaultInjectingFileSystem reads(posix_);
  reads.limit_reads(8);
  LineReader reader = open("ab\r\ncd\r\nefgh\r\nij", reads);
  const auto lines_of = [](const LineBlock& block) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < block.count; ++i) lines.emplace_back(block.line(i));
    return lines;
  };
  LineBlock block = reader.read_block();
  EXPECT_EQ(lines_of(block), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(reads.calls(HostOperation::kRead), 1);
  EXPECT_EQ(reader.read_line(), "efgh");  // the line door goes on where the block ended
  EXPECT_EQ(reads.calls(HostOperation::kRead), 2);
  block = reader.read_block();
  EXPECT_EQ(lines_of(block), std::vector<std::string>{"ij"});
  EXPECT_EQ(block.first_number, 4);
  EXPECT_EQ(reader.read_block().count, 0u);
}

// An endless line (a list linked to /dev/zero) still ends when a signal
// arrives: the reader looks at the interrupt flag at every block.
TEST_F(LineReaderTest, AnInterruptEndsALineThatNeverEnds) {
  write_file(dir_.file("ZEROS.TXT"), std::string(3 * LineReader::kReadSize, '\0'));
  LineReader reader(posix_.open_for_read(resolve_name("ZEROS.TXT")));
  internal::interrupted = SIGTERM;
  try {
    reader.read_line();
    ADD_FAILURE() << "the read went on";
  } catch (const RunEnded& ending) {
    EXPECT_EQ(ending.status, ExitStatus::kTerminated);
    EXPECT_TRUE(ending.show_break);
  }
  internal::interrupted = 0;
}

}  // namespace
}  // namespace novrak
