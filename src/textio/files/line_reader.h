// Reads the lines of a text file by the rules of line_rules.h and hands them
// out a block at a time: the block's bytes, where each line starts, and the
// number of its first line. A line never crosses a block: before the next
// read, the unfinished last line moves to the front of the buffer, so every
// line the rules allow lies whole in it. NULs are taken out in place before a
// block is handed on; nothing after the first Ctrl-Z is ever read; a
// byte-order mark that opens the file is dropped. Before each read from the
// file the reader looks at the interrupt flag, so that Ctrl+C or a
// termination signal ends the run even in the middle of an endless line.
// read_line() takes the same lines one at a time, as a cursor over blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "textio/files/file_system.h"
#include "textio/files/line_starts.h"
#include "textio/line_rules.h"

namespace novrak {

// Whole lines in memory. Line i (from 0) lies in bytes[starts[i],
// starts[i + 1]) with its line end, and is line number first_number + i of
// the file (from 1). Valid until the next call on the reader.
struct LineBlock {
  const char* bytes = nullptr;
  const std::uint32_t* starts = nullptr;  // count + 1 entries
  std::size_t count = 0;
  std::int64_t first_number = 1;

  // Line i without its line end.
  std::string_view line(std::size_t i) const {
    std::size_t end = starts[i + 1];
    const std::size_t start = starts[i];
    if (end > start && bytes[end - 1] == line_rules::kLf) --end;
    if (end > start && bytes[end - 1] == line_rules::kCr) --end;
    return std::string_view(bytes + start, end - start);
  }
};

class LineReader {
 public:
  // The file is asked for this many bytes at a time.
  static constexpr std::size_t kReadSize = 128 * 1024;
  // Bytes readable after the end of a block's last line, so that a caller may
  // look a fixed distance into any line without a bounds test of its own.
  static constexpr std::size_t kSlack = 64;

  explicit LineReader(std::unique_ptr<ReadableFile> file,
                      LineStartKernel kernel = chosen_line_start_kernel());

  // The next lines: those of the block the last read brought that are not
  // yet taken, else a fresh block. An empty block at the end of the file.
  // Fails as the file's read fails, and with 5 when the next line is 32,767
  // characters or longer (the lines before it are handed out first).
  LineBlock read_block();

  // True when no line is left; may read from the file to find out (and
  // fail as read_block does).
  bool end_of_file();
  // The next line without its line end. The view stays valid until the next
  // call. Fails with 62 at the end of the file, else as read_block does.
  std::string_view read_line();

  // True when asking the file for more bytes may wait (see ReadableFile).
  bool file_may_wait() const { return file_->may_wait(); }

  // False once closed. Nothing but open() may be asked of a closed reader.
  bool open() const { return file_ != nullptr; }
  // Releases the file, also when releasing it fails.
  void close() { std::exchange(file_, nullptr)->close(); }

 private:
  // Makes the next block of whole lines, reading as much as that takes;
  // false at the end of the file.
  bool fill();
  // Reads the next bytes after the unfinished line; returns how many came
  // (a byte-order mark that opens the file not counted).
  std::size_t read_more();
  // Takes the bytes from `first` on the exact way: drops their NULs in place
  // and ends the file at a Ctrl-Z. Records the line starts after `first`
  // from starts_[1] on and returns how many.
  std::size_t take_exactly(std::size_t first);
  // Cuts the block before its first line of more than kMaxLine characters.
  void hold_back_long_line();

  std::unique_ptr<ReadableFile> file_;
  LineStartKernel kernel_;
  std::unique_ptr<char[]> bytes_;  // the unfinished line, then the bytes read last
  std::unique_ptr<std::uint32_t[]> starts_;
  std::size_t data_end_ = 0;      // bytes in bytes_
  std::size_t lines_ = 0;         // whole lines of the block in bytes_
  std::size_t taken_ = 0;         // lines of the block already handed out
  std::int64_t next_number_ = 1;  // the number of the block's first line
  // Bytes, NULs among them, came after the last line end: at the end of the
  // file they make one more line, possibly empty.
  bool open_line_ = false;
  bool file_done_ = false;      // no more bytes are to be read from the file
  bool started_ = false;        // the file's first bytes have been read
  bool line_too_long_ = false;  // the next line to hand out fails with 5
};

}  // namespace novrak
