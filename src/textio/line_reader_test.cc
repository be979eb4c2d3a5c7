#include "textio/line_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "textio/failure_number.h"
#include "textio/fault_injecting_file_system.h"
#include "textio/posix_file_system.h"

namespace novrak {
namespace {

using testing::ScopedTempDir;
using testing::write_file;

class LineReaderTest : public ::testing::Test {
 protected:
  // Opens LIST.TXT holding `bytes`, read through `file_system`.
  LineReader open(const std::string& bytes, FileSystem& file_system) {
    write_file(dir_.file("LIST.TXT"), bytes);
    return LineReader(file_system.open_for_read(resolve_name("LIST.TXT")));
  }

  // The lines of a file holding `bytes`, read as the program reads: the
  // end-of-file test before every line. Afterwards a read must fail with 62.
  std::vector<std::string> lines_of(const std::string& bytes, FileSystem& file_system) {
    LineReader reader = open(bytes, file_system);
    std::vector<std::string> lines;
    while (!reader.end_of_file()) lines.emplace_back(reader.read_line());
    EXPECT_EQ(failure_number([&] { reader.read_line(); }), 62);
    EXPECT_TRUE(reader.end_of_file());
    return lines;
  }

  ScopedTempDir dir_;
  PosixFileSystem posix_{dir_.path()};
};

const struct {
  std::string bytes;
  std::vector<std::string> lines;
} kReadingCases[] = {
    {"", {}},
    {"abc", {"abc"}},
    {"abc\r\n", {"abc"}},
    {"abc\r\n\x1a", {"abc"}},
    {"\x1a", {}},
    {"\x1a"
     "abc\r\n",
     {}},
    {"abc\x1a"
     "def\r\n",
     {"abc"}},
    {"abc\r", {"abc"}},
    {"abc\r\r\n", {"abc", ""}},
    {"abc\ndef\n", {"abc\ndef\n"}},
    {"abc\n\rdef\r\n", {"abc\n\rdef"}},
    {"abc\r\n\n", {"abc", "\n"}},
    {std::string("a\0b\r\n", 5), {"ab"}},
    {std::string("abc\r\n\0\0", 7), {"abc", ""}},
    {"\r\n", {""}},
    {"a\n\n\rb\r\rc\n\r\rd", {"a\n\n\rb", "", "c\n\r", "d"}},
    {std::string("a\n\0\rb", 5), {"a\n", "b"}},  // the NUL parts the CR from the LF
    {std::string("\0\0\0", 3), {""}},
    {"\r\r\n\r", {"", "", ""}},
    {"a\rb\r\nc", {"a", "b", "c"}},
    {"\t\x80\xff\x1b\r\n", {"\t\x80\xff\x1b"}},
    {"one\r\ntwo\r\n\x1a\r\nthree\r\n", {"one", "two"}},
};

TEST_F(LineReaderTest, ReadingTable) {
  for (const auto& c : kReadingCases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(lines_of(c.bytes, posix_), c.lines);
  }
}

// The look-ahead after a CR and the end-of-file test must give the same lines
// wherever the host's blocks end.
TEST_F(LineReaderTest, ReadingTableInSmallBlocks) {
  for (std::size_t block : {1, 2, 3, 5}) {
    for (const auto& c : kReadingCases) {
      SCOPED_TRACE(::testing::PrintToString(c.bytes) + " in blocks of " + std::to_string(block));
      FaultInjectingFileSystem small_reads(posix_);
      small_reads.limit_reads(block);
      EXPECT_EQ(lines_of(c.bytes, small_reads), c.lines);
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

  FaultInjectingFileSystem counted(posix_);
  LineReader reader = open(bytes, counted);
  std::vector<std::string> delivered;
  while (!reader.end_of_file()) delivered.emplace_back(reader.read_line());
  EXPECT_EQ(delivered, lines);
  EXPECT_EQ(counted.calls(HostOperation::kRead), static_cast<int>(bytes.size() / kBlock + 2));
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
  const struct {
    std::string bytes;
    int failure;
  } cases[] = {
      {std::string(32766, 'x') + "\r\n", 0},
      {std::string(32766, 'x'), 0},
      {std::string(32766, 'x') + std::string(5, '\0') + "\r\n", 0},
      {std::string(32767, 'x') + "\r\n", 5},
      {std::string(32766, 'x') + "\n", 5},
      {std::string(40000, 'x'), 5},
      {std::string(100000, '\n'), 5},
  };
  for (std::size_t block : {65536, 3}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes in blocks of " + std::to_string(block));
      FaultInjectingFileSystem reads(posix_);
      reads.limit_reads(block);
      LineReader reader = open(c.bytes, reads);
      std::string_view line;
      EXPECT_EQ(failure_number([&] { line = reader.read_line(); }), c.failure);
      if (c.failure == 0) {
        EXPECT_EQ(line, std::string(32766, 'x'));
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
  EXPECT_EQ(reader.read_line(), "efgh");  // the failed read took nothing
}

}  // namespace
}  // namespace novrak

namespace novrak {
namespace {

// Notes each line with a digest of its bytes.
class DigestNoter final : public LineNoter {
 public:
  static std::uint32_t digest(std::string_view line) {
    std::uint32_t digest = static_cast<std::uint32_t>(line.size());
    for (char c : line) digest = digest * 31 + static_cast<unsigned char>(c);
    return digest;
  }
  void note_lines(const char* bytes, NotedLine* lines, std::size_t count) const override {
    for (std::size_t i = 0; i < count; ++i) {
      lines[i].note = digest(std::string_view(bytes + lines[i].start, lines[i].length));
    }
  }
};

struct Reading {
  std::vector<std::string> lines;
  int failure = 0;
  std::size_t noted = 0;
};

// Reads every line, taking noted lines wherever there are any.
Reading read_all(LineReader& reader) {
  Reading reading;
  reading.failure = failure_number([&] {
    while (!reader.end_of_file()) {
      const auto noted = reader.take_noted_lines();
      for (const NotedLine& line : noted) {
        const std::string_view text = reader.noted_line(line);
        EXPECT_EQ(line.note, DigestNoter::digest(text));
        reading.lines.emplace_back(text);
      }
      reading.noted += noted.size();
      if (noted.empty()) reading.lines.emplace_back(reader.read_line());
    }
  });
  return reading;
}

// Files of several blocks read ahead, of plain lines and every kind of
// other line, also where the blocks meet: the noted lines and those read
// one by one are, in order, the lines of reading the file without notes.
TEST_F(LineReaderTest, NotedLinesAreTheLinesOfReadingWithoutNotes) {
  const std::string fragments[] = {"ENTRY.ZIP  12 desc", "\r\n", "\r\n",   "\r\n", "\n", "\r",
                                   std::string(1, '\0'), "\n\r", "\r\r\n", "x"};
  std::mt19937 random(11);
  FaultInjectingFileSystem without_notes(posix_);
  std::size_t noted = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    std::string bytes;
    const std::size_t size = LineReader::kReadSize * (2 + random() % 4) + random() % 1000;
    // Mostly plain lines; quirks thicken where round says.
    const unsigned plain_odds = 2 + static_cast<unsigned>(round) * 4;
    while (bytes.size() < size) {
      if (random() % plain_odds != 0) {
        bytes += fragments[0].substr(0, random() % fragments[0].size()) + "\r\n";
      } else {
        bytes += fragments[random() % std::size(fragments)];
      }
    }
    if (round % 3 == 1) bytes[size - random() % 5000] = '\x1a';
    if (round == 5) bytes.insert(size / 2, line_bytes::kMaxLine + 1, 'L');

    write_file(dir_.file("LIST.TXT"), bytes);
    const Reading expected = [&] {
      LineReader plain(without_notes.open_for_read(resolve_name("LIST.TXT")));
      return read_all(plain);
    }();
    LineReader reader(posix_.open_for_read(resolve_name("LIST.TXT")));
    reader.note_lines_with(std::make_unique<DigestNoter>());
    const Reading reading = read_all(reader);
    EXPECT_EQ(expected.noted, 0u);
    EXPECT_EQ(reading.failure, expected.failure);
    ASSERT_EQ(reading.lines.size(), expected.lines.size());
    for (std::size_t i = 0; i < expected.lines.size(); ++i) {
      ASSERT_EQ(reading.lines[i], expected.lines[i]) << "line " << i;
    }
    noted += reading.noted;
  }
  EXPECT_GT(noted, 100000u);  // most of them
}

}  // namespace
}  // namespace novrak
