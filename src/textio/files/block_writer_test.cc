/*
 * Runs BlockWriter against files in a temporary directory and compares what they hold afterwards,
 * the failure numbers raised or the host calls made. The fixture opens the writer through
 * whichever file system a test passes. Tests of faults and call counts wrap the fixture's POSIX
 * file system in an injecting one, so the accepted bytes still reach a file that can be read back.
 */
#include "textio/files/block_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/failure_number.h"
#include "support/fault_injecting_file_system.h"
#include "support/test_support.h"
#include "textio/files/posix_file_system.h"

namespace novrak {
namespace {

using testing::read_file;
using testing::ScopedTempDir;
using testing::write_file;

class BlockWriterTest : public ::testing::Test {
 protected:
  BlockWriter open(FileSystem& file_system) {
    return BlockWriter(file_system.open_for_write(resolve_name("NEWFILES.DIR")));
  }
  // A missing file reads as "(missing)", which keeps it apart from an empty one.
  std::string content() { return read_file(dir_.file("NEWFILES.DIR")).value_or("(missing)"); }

  ScopedTempDir dir_;
  // Declared after dir_, whose path it needs when it is constructed.
  PosixFileSystem posix_{dir_.path()};
};

TEST_F(BlockWriterTest, ReplacesTheFileWithTheBytesWritten) {
  // Longer than every expected text, so a tail that was not cut away would show in the comparison.
  const std::string old_content(2000, 'o');
  const struct {
    const char* name;
    std::vector<std::string> writes;
    std::string expected;
  } cases[] = {
      {"nothing", {}, ""},
      {"header line", {" ", "HDR\r\n"}, " HDR\r\n"},
      {"empty line", {"", "\r\n"}, "\r\n"},
      {"long line", {std::string(300, 'x') + "\r\n"}, std::string(300, 'x') + "\r\n"},
      {"several blocks",
       {std::string(1500, 'y'), "", std::string(100, 'z')},
       std::string(1500, 'y') + std::string(100, 'z')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir_.file("NEWFILES.DIR"), old_content);
    BlockWriter writer = open(posix_);
    for (const std::string& bytes : c.writes) writer.write(bytes);
    writer.close();
    EXPECT_EQ(content(), c.expected);
  }
}

TEST_F(BlockWriterTest, WholeBlocksReachTheFileAsTheBufferOverflows) {
  write_file(dir_.file("NEWFILES.DIR"), std::string(2000, 'o'));
  BlockWriter writer = open(posix_);
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes += static_cast<char>('a' + i % 26);

  writer.write(bytes.substr(0, 512));
  EXPECT_EQ(content(), std::string(2000, 'o')) << "a full buffer waits for the next byte";
  writer.write(bytes.substr(512));
  EXPECT_EQ(content(), bytes.substr(0, 512)) << "the old content goes with the first block";
  writer.close();
  EXPECT_EQ(content(), bytes);
}

TEST_F(BlockWriterTest, BlocksAreHandedToTheHostWhole) {
  FaultInjectingFileSystem counted(posix_);
  BlockWriter writer = open(counted);
  for (int i = 0; i < 100; ++i) writer.write(std::string(37, 'x'));  // 3700 bytes
  // 3700 bytes are 7 blocks of 512 (3584) and 116 more, which wait in the buffer until closing
  // makes the eighth write.
  EXPECT_EQ(counted.calls(HostOperation::kWrite), 7);
  EXPECT_EQ(counted.calls(HostOperation::kTruncate), 1);
  writer.close();
  EXPECT_EQ(counted.calls(HostOperation::kWrite), 8);
  EXPECT_EQ(content().size(), 3700u);
}

TEST_F(BlockWriterTest, FullDiskKeepsWhatFitAndReleasesTheFile) {
  FaultInjectingFileSystem disk(posix_);
  disk.limit_disk_space(600);
  BlockWriter writer = open(disk);
  const std::string bytes(1100, 'd');
  // The first block of 512 fits; of the second the disk takes only 88, which makes 600 and raises
  // the failure.
  EXPECT_EQ(failure_number([&] { writer.write(bytes); }), 61);
  EXPECT_FALSE(writer.open());
  EXPECT_EQ(content(), bytes.substr(0, 600));
}

TEST_F(BlockWriterTest, FullDiskAtClosing) {
  FaultInjectingFileSystem disk(posix_);
  disk.limit_disk_space(100);
  BlockWriter writer = open(disk);
  // 300 bytes stay in the buffer, so the full disk is met only in close.
  writer.write(std::string(300, 'd'));
  EXPECT_EQ(failure_number([&] { writer.close(); }), 61);
  EXPECT_EQ(content(), std::string(100, 'd'));
}

TEST_F(BlockWriterTest, FailedWriteDropsTheBlockAndGoesOn) {
  FaultInjectingFileSystem faults(posix_);
  faults.fail_call(HostOperation::kWrite, 1, EIO);
  BlockWriter writer = open(faults);
  // Exactly fills the buffer without a host write, so the injected failure waits for the next
  // byte.
  writer.write(std::string(512, 'a'));
  // The full block is written before "b" is copied, so the failure loses both the block and "b".
  EXPECT_EQ(failure_number([&] { writer.write("b"); }), 57);
  EXPECT_TRUE(writer.open());
  writer.write("c");
  writer.close();
  EXPECT_EQ(content(), "c");  // the failed write adds nothing of its own
}

// A close that fails, in its last block, its cut or its release, releases the
// file all the same.
TEST_F(BlockWriterTest, FailedClosingReleasesTheFile) {
  const struct {
    const char* name;
    HostOperation operation;
    std::string bytes;
  } cases[] = {
      {"last block", HostOperation::kWrite, "x"},
      {"cut of the old content", HostOperation::kTruncate, ""},
      {"release", HostOperation::kClose, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultInjectingFileSystem faults(posix_);
    faults.fail_call(c.operation, 1, EIO);
    BlockWriter writer = open(faults);
    // Each text stays buffered, so the fault strikes in close; the empty one leads it to the cut
    // without a write.
    writer.write(c.bytes);
    EXPECT_EQ(failure_number([&] { writer.close(); }), 57);
    EXPECT_FALSE(writer.open());
  }
}

}  // namespace
}  // namespace novrak
