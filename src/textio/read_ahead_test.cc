#include "textio/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/test_support.h"
#include "textio/failure_number.h"
#include "textio/posix_file_system.h"

namespace novrak {
namespace {

using testing::ScopedTempDir;
using testing::write_file;

// Bytes that differ from block to block, so that a block delivered twice,
// out of turn or cut short shows.
std::string numbered_bytes(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ',';
  bytes.resize(size);
  return bytes;
}

class ReadAheadTest : public ::testing::Test {
 protected:
  int open_file(const std::string& bytes) {
    const std::string path = directory_.file("f");
    write_file(path, bytes);
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_;
  }
  ~ReadAheadTest() override {
    if (fd_ >= 0) ::close(fd_);
  }

  ScopedTempDir directory_;
  int fd_ = -1;
};

// One set of threads serves the files one after the other, whatever size
// they have, in pieces of any size, and whether or not a file was read to its
// end before it was closed.
TEST_F(ReadAheadTest, DeliversEveryByteOfEachFileInOrderInPiecesOfAnySize) {
  constexpr std::size_t kBlock = ReadAhead::kBlockSize;
  const auto read_ahead = ReadAhead::start();
  ASSERT_NE(read_ahead, nullptr);
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1,
                           ReadAhead::kBlocks * kBlock + 7, 10 * kBlock + 3}) {
    for (std::size_t piece : {std::size_t{1000}, kBlock, 3 * kBlock}) {
      SCOPED_TRACE(::testing::Message() << size << " bytes in pieces of " << piece);
      const std::string bytes = numbered_bytes(size);
      ASSERT_TRUE(read_ahead->open(open_file(bytes)));
      EXPECT_FALSE(read_ahead->open(fd_));  // one file at a time
      std::string delivered;
      for (std::string_view view; !(view = read_ahead->read(piece)).empty();) {
        ASSERT_LE(view.size(), piece);
        // Notes come with whole blocks only.
        const bool whole_block = delivered.size() % kBlock == 0 &&
                                 view.size() == std::min(kBlock, size - delivered.size());
        EXPECT_EQ(read_ahead->notes() != nullptr, whole_block);
        delivered += view;
      }
      EXPECT_EQ(delivered, bytes);
      EXPECT_TRUE(read_ahead->read(piece).empty());
      read_ahead->close();
      ::close(std::exchange(fd_, -1));

      // Left after its first piece.
      ASSERT_TRUE(read_ahead->open(open_file(numbered_bytes(20 * kBlock))));
      EXPECT_EQ(read_ahead->read(10).size(), 10u);
      read_ahead->close();
      ::close(std::exchange(fd_, -1));
    }
  }
}

TEST_F(ReadAheadTest, StopsWhileTheThreadsWaitForAFreeBlock) {
  const auto read_ahead = ReadAhead::start();
  ASSERT_NE(read_ahead, nullptr);
  ASSERT_TRUE(read_ahead->open(open_file(numbered_bytes(20 * ReadAhead::kBlockSize))));
  EXPECT_EQ(read_ahead->read(10).size(), 10u);
  // The destructor must neither hang nor read into the block still held.
}

TEST_F(ReadAheadTest, TheNoterNotesEveryWholeBlock) {
  // Notes every line as 7.
  class Sevens final : public LineNoter {
   public:
    void note_lines(const char*, NotedLine* lines, std::size_t count) const override {
      for (std::size_t i = 0; i < count; ++i) lines[i].note = 7;
    }
  };
  std::string bytes;
  const std::string line = "a line of forty bytes with its line end\r\n";
  while (bytes.size() < 3 * ReadAhead::kBlockSize) bytes += line;
  const auto read_ahead = ReadAhead::start();
  ASSERT_NE(read_ahead, nullptr);
  ASSERT_TRUE(read_ahead->open(open_file(bytes)));
  read_ahead->note_lines_with(std::make_unique<Sevens>());
  std::size_t noted = 0;
  while (!read_ahead->read(ReadAhead::kBlockSize).empty()) {
    const BlockNotes* notes = read_ahead->notes();
    ASSERT_NE(notes, nullptr);
    for (std::size_t i = 0; i < notes->line_count(); ++i) EXPECT_EQ(notes->lines()[i].note, 7u);
    noted += notes->line_count();
  }
  // All but the lines cut by the ends of the blocks.
  EXPECT_GE(noted, bytes.size() / line.size() - 3 * 2);
  read_ahead->close();
}

TEST(ReadAheadFailureTest, AFailedReadRaisesWhatADirectReadWouldThenTheEnd) {
  ScopedTempDir directory;
  const int fd = ::open(directory.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    const auto read_ahead = ReadAhead::start();
    ASSERT_NE(read_ahead, nullptr);
    ASSERT_TRUE(read_ahead->open(fd));
    const int expected = static_cast<int>(failure_for_host_error(EISDIR, HostOperation::kRead));
    EXPECT_EQ(failure_number([&] { read_ahead->read(100); }), expected);
    EXPECT_EQ(failure_number([&] { EXPECT_TRUE(read_ahead->read(100).empty()); }), 0);
  }
  ::close(fd);
}

}  // namespace
}  // namespace novrak
