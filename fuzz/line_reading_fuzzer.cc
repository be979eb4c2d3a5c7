// Fuzzes read_line and end_of_file over arbitrary bytes through the
// file-system seam: an in-memory file that hands out its bytes in blocks of a
// chosen size, with or without notes on their lines. The lines read (with the
// end-of-file test before each, and noted lines taken wherever there are
// any) must be the same for every block size and equal those of a
// byte-at-a-time model of the reading rules; a line never holds NUL or Ctrl-Z
// and has at most 32,766 bytes; nothing is read from the file after its first
// Ctrl-Z or its end; every note is the noter's for its line.
//
// Input: a first byte 255 asks for a long run of one byte ahead of the rest,
// so that lines near the length limit and the host read size are reached: the
// file is (b1 << 8 | b2) bytes b3, then the bytes after b3. Otherwise the file
// is the bytes after b0. (Long files are slow to check, hence the rare mark.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "textio/file_system.h"
#include "textio/line_notes.h"
#include "textio/line_reader.h"
#include "textio/text_files.h"

namespace {

constexpr char kNul = 0;
constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kCtrlZ = 26;
constexpr std::size_t kMaxLine = 32766;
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

// Notes a line with its length and its bytes summed.
std::uint32_t digest(std::string_view line) {
  std::uint32_t sum = static_cast<std::uint32_t>(line.size()) << 20;
  for (char c : line) sum += static_cast<unsigned char>(c);
  return sum;
}

class DigestNoter : public novrak::LineNoter {
 public:
  void note_lines(const char* bytes, novrak::NotedLine* lines, std::size_t count) const override {
    for (std::size_t i = 0; i < count; ++i) {
      lines[i].note = digest(std::string_view(bytes + lines[i].start, lines[i].length));
    }
  }
};

class MemoryFile : public novrak::ReadableFile {
 public:
  MemoryFile(std::string_view bytes, std::size_t block) : bytes_(bytes), block_(block) {}

  std::string_view read(char* scratch, std::size_t size) override {
    check(!finished_);  // nothing is asked for after the end or a Ctrl-Z
    const std::size_t n = std::min({size, block_, bytes_.size() - position_});
    std::memcpy(scratch, bytes_.data() + position_, n);
    if (n == 0 || std::memchr(scratch, kCtrlZ, n) != nullptr) finished_ = true;
    if (notes_) notes_->take(scratch, n, position_ == 0, noter_.get());
    position_ += n;
    return std::string_view(scratch, n);
  }
  void close() override {}

  void note_lines_with(std::unique_ptr<const novrak::LineNoter> noter) override {
    noter_ = std::move(noter);
    notes_ = std::make_unique<novrak::BlockNotes>(kLargestBlock);
  }
  const novrak::BlockNotes* notes() const override { return notes_.get(); }

 private:
  std::string_view bytes_;
  std::size_t block_;
  std::size_t position_ = 0;
  bool finished_ = false;
  std::unique_ptr<const novrak::LineNoter> noter_;
  std::unique_ptr<novrak::BlockNotes> notes_;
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

 private:
  std::string_view bytes_;
  std::size_t block_;
};

Reading read_through_seam(std::string_view bytes, std::size_t block, bool noted) {
  MemoryFileSystem file_system(bytes, block);
  novrak::TextFiles files(file_system);
  files.open_input(1, "LIST.TXT", false);
  novrak::LineReader& reader = files.reader(1);
  if (noted) reader.note_lines_with(std::make_unique<DigestNoter>());
  Reading reading;
  try {
    while (!reader.end_of_file()) {
      const auto lines = reader.take_noted_lines();
      for (const novrak::NotedLine& line : lines) {
        const std::string_view text = reader.noted_line(line);
        check(line.note == digest(text));
        reading.lines.emplace_back(text);
      }
      if (lines.empty()) reading.lines.emplace_back(reader.read_line());
    }
  } catch (const novrak::Failure& failure) {
    reading.failure = failure.number();
  }
  files.close_all();
  return reading;
}

// The reading rules, one byte at a time, with no buffer at all.
Reading read_by_model(std::string_view bytes) {
  const std::size_t end = std::min(bytes.find(kCtrlZ), bytes.size());
  std::size_t pos = 0;
  Reading reading;
  while (pos < end) {
    std::string line;
    bool after_lf = false;
    while (pos < end) {
      const char c = bytes[pos++];
      if (c == kCr && !after_lf) {
        if (pos < end && bytes[pos] == kLf) ++pos;
        break;
      }
      after_lf = c == kLf;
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
    check(read_through_seam(bytes, block, false) == expected);
    check(read_through_seam(bytes, block, true) == expected);
  }
  for (const std::string& line : expected.lines) {
    check(line.size() <= kMaxLine);
    check(line.find(kNul) == std::string::npos && line.find(kCtrlZ) == std::string::npos);
  }
  return 0;
}
