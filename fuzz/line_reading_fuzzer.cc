// Fuzzes read_line and end_of_file, and the lines taken in blocks with every
// line-start kernel, over arbitrary bytes through the file-system seam: an in-memory
// file that hands out its bytes in blocks of a chosen size. The lines read
// (with the end-of-file test before each) must be the same for every block
// size and way of taking them, and equal those of a byte-at-a-time model of
// the reading rules (a byte-order mark that opens the file is dropped, however
// the blocks split it); a line never holds NUL, CR, LF or Ctrl-Z and has at
// most 32,766 bytes; nothing is read from the file after its first Ctrl-Z or
// its end.
//
// Input: a first byte 255 asks for a long run of one byte ahead of the rest,
// so that lines near the length limit and the host read size are reached: the
// file is (b1 << 8 | b2) bytes b3, then the bytes after b3. Otherwise the file
// is the bytes after b0. (Long files are slow to check, hence the rare mark.)
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "textio/files/file_system.h"
#include "textio/files/line_reader.h"
#include "textio/files/line_starts.h"
#include "textio/files/text_files.h"
#include "textio/line_rules.h"

namespace {

using novrak::line_rules::kByteOrderMark;
using novrak::line_rules::kCr;
using novrak::line_rules::kCtrlZ;
using novrak::line_rules::kLf;
using novrak::line_rules::kMaxLine;
using novrak::line_rules::kNul;
constexpr std::size_t kShortFile = 4096;

void check(bool condition) {
  if (!condition) std::abort();
}

// What a reading delivered: its lines, then the failure that stopped it (0
// when the end-of-file test turned true).
struct Reading {
  std::vector<std::string> lines;
  int failure = 0;
  bool operator==(const Reading&) const = default;
};

constexpr std::size_t kLargestBlock = 65536;

class MemoryFile : public novrak::ReadableFile {
 public:
  MemoryFile(std::string_view bytes, std::size_t block) : bytes_(bytes), block_(block) {}

  std::size_t read(char* buffer, std::size_t size) override {
    check(!finished_);  // nothing is asked for after the end or a Ctrl-Z
    const std::size_t n = std::min({size, block_, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, n);
    if (n == 0 || std::memchr(buffer, kCtrlZ, n) != nullptr) finished_ = true;
    position_ += n;
    return n;
  }
  void close() override {}
  bool may_wait() const override { return false; }
  novrak::FileIdentity identity() const override { return {}; }

 private:
  std::string_view bytes_;
  std::size_t block_;
  std::size_t position_ = 0;
  bool finished_ = false;
};

class MemoryFileSystem : public novrak::FileSystem {
 public:
  MemoryFileSystem(std::string_view bytes, std::size_t block) : bytes_(bytes), block_(block) {}

  std::unique_ptr<novrak::ReadableFile> open_for_read(const novrak::ResolvedName&) override {
    return std::make_unique<MemoryFile>(bytes_, block_);
  }
  std::unique_ptr<novrak::WritableFile> open_for_write(const novrak::ResolvedName&) override {
    std::abort();  // only reading is fuzzed
  }
  std::optional<novrak::FileIdentity> identify(const novrak::ResolvedName&) override {
    std::abort();
  }
  bool is_pipe_or_device(const novrak::ResolvedName&) override { std::abort(); }
  std::vector<novrak::DirectoryEntry> list_directory(const novrak::ResolvedName&) override {
    std::abort();
  }
  void probe_for_write(const novrak::ResolvedName&) override { std::abort(); }

 private:
  std::string_view bytes_;
  std::size_t block_;
};

Reading read_through_seam(std::string_view bytes, std::size_t block) {
  MemoryFileSystem file_system(bytes, block);
  novrak::TextFiles files(file_system);
  novrak::TextReader& list = files.open_input("LIST.TXT");
  Reading reading;
  try {
    while (!list.end_of_file()) reading.lines.emplace_back(list.read_line());
  } catch (const novrak::Failure& failure) {
    reading.failure = failure.number();
  }
  files.close_all();
  return reading;
}

// The same file taken as a scan pass takes it: a block of whole lines at a
// time, with `kernel` finding where they start.
Reading read_in_blocks(std::string_view bytes, std::size_t block, novrak::LineStartKernel kernel) {
  novrak::LineReader reader(std::make_unique<MemoryFile>(bytes, block), kernel);
  Reading reading;
  try {
    while (true) {
      const novrak::LineBlock lines = reader.read_block();
      if (lines.count == 0) break;
      check(lines.first_number == static_cast<std::int64_t>(reading.lines.size()) + 1);
      for (std::size_t i = 0; i < lines.count; ++i) reading.lines.emplace_back(lines.line(i));
    }
  } catch (const novrak::Failure& failure) {
    reading.failure = failure.number();
  }
  reader.close();
  return reading;
}

// The reading rules, one byte at a time, with no buffer at all.
Reading read_by_model(std::string_view bytes) {
  const std::size_t end = std::min(bytes.find(kCtrlZ), bytes.size());
  std::size_t pos = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  Reading reading;
  while (pos < end) {
    std::string line;
    while (pos < end) {
      const char c = bytes[pos++];
      if (c == kCr) {
        if (pos < end && bytes[pos] == kLf) ++pos;
        break;
      }
      if (c == kLf) break;
      if (c != kNul) line += c;
      if (line.size() > kMaxLine) {
        reading.failure = 5;
        return reading;
      }
    }
    reading.lines.push_back(std::move(line));
  }
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string bytes;
  if (data[0] == 255 && size >= 4) {
    bytes.assign(static_cast<std::size_t>(data[1] << 8 | data[2]), static_cast<char>(data[3]));
    bytes.append(input.substr(4));
  } else {
    bytes.assign(input.substr(1));
  }

  const Reading expected = read_by_model(bytes);
  check(expected.failure == 0 || expected.failure == 5);
  // Tiny blocks make a long file too slow to check often; the larger ones
  // still split it across every kind of boundary.
  const std::vector<std::size_t> blocks =
      bytes.size() <= kShortFile ? std::vector<std::size_t>{1, 2, 3, 7, 512, kLargestBlock}
                                 : std::vector<std::size_t>{7, 512, 4099, kLargestBlock};
  for (const std::size_t block : blocks) {
    check(read_through_seam(bytes, block) == expected);
    for (const novrak::NamedLineStartKernel& kernel : novrak::usable_line_start_kernels()) {
      check(read_in_blocks(bytes, block, kernel.kernel) == expected);
    }
  }
  for (const std::string& line : expected.lines) {
    check(line.size() <= kMaxLine);
    for (const char c : {kNul, kCr, kLf, kCtrlZ}) check(line.find(c) == std::string::npos);
  }
  return 0;
}
