#include "textio/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

TEST_F(ReadAheadTest, DeliversEveryByteInOrderInPiecesOfAnySize) {
  constexpr std::size_t kBlock = ReadAhead::kBlockSize;
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1,
                           ReadAhead::kBlocks * kBlock + 7, 10 * kBlock + 3}) {
    for (std::size_t piece : {std::size_t{1000}, kBlock, 3 * kBlock}) {
      SCOPED_TRACE(::testing::Message() << size << " bytes in pieces of " << piece);
      const std::string bytes = numbered_bytes(size);
      auto read_ahead = ReadAhead::start(open_file(bytes));
      ASSERT_NE(read_ahead, nullptr);
      std::string delivered;
      for (std::string_view view; !(view = read_ahead->read(piece)).empty();) {
        ASSERT_LE(view.size(), piece);
        delivered += view;
      }
      EXPECT_EQ(delivered, bytes);
      EXPECT_TRUE(read_ahead->read(piece).empty());
      read_ahead.reset();
      ::close(std::exchange(fd_, -1));
    }
  }
}

TEST_F(ReadAheadTest, StopsWhileTheThreadWaitsForAFreeBlock) {
  const auto read_ahead = ReadAhead::start(open_file(numbered_bytes(20 * ReadAhead::kBlockSize)));
  ASSERT_NE(read_ahead, nullptr);
  EXPECT_EQ(read_ahead->read(10).size(), 10u);
  // The destructor must neither hang nor read into the block still held.
}

TEST(ReadAheadFailureTest, AFailedReadRaisesWhatADirectReadWouldThenTheEnd) {
  ScopedTempDir directory;
  const int fd = ::open(directory.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    const auto read_ahead = ReadAhead::start(fd);
    ASSERT_NE(read_ahead, nullptr);
    const int expected = static_cast<int>(failure_for_host_error(EISDIR, HostOperation::kRead));
    EXPECT_EQ(failure_number([&] { read_ahead->read(100); }), expected);
    EXPECT_EQ(failure_number([&] { EXPECT_TRUE(read_ahead->read(100).empty()); }), 0);
  }
  ::close(fd);
}

}  // namespace
}  // namespace novrak
