// Reads the lines of a text file by the rules of line_rules.h. The file is
// read in large blocks; a byte looked at and left is never read twice, and
// nothing after the first Ctrl-Z is ever read. A byte-order mark that opens
// the file is dropped. Between blocks the reader looks
// at the interrupt flag, so that Ctrl+C or a termination signal ends the run
// even in the middle of an endless line. Lines are taken one at a time, or
// many at once by the block pass (block_pass.h), which lists the candidates
// among them; both ways give the same lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "textio/files/block_pass.h"
#include "textio/files/file_system.h"
#include "textio/line_rules.h"

namespace novrak {

// Lines taken at once: how many, and the candidates among them, each given
// by where its line starts in `bytes`. Valid until
// the next call on the reader.
struct LineBatch {
  const char* bytes = nullptr;
  std::size_t lines = 0;
  std::size_t candidates = 0;
  const std::uint32_t* starts = nullptr;
  std::size_t from = 0;  // where the first line starts
  const LineStarts* line_starts = nullptr;

  // The number, from 0, of the batch's line that starts at bytes[start].
  std::size_t number(std::uint32_t start) const { return line_number(line_starts, from, start); }
};

class LineReader {
 public:
  // The file is asked for this many bytes at a time.
  static constexpr std::size_t kReadSize = 128 * 1024;

  // Takes lines at once with `pass`, by default the fastest one.
  explicit LineReader(std::unique_ptr<ReadableFile> file, BlockPass pass = chosen_block_pass());

  // True when no byte is left before the end of the file; may read from the
  // file to find out (and fail as a read does).
  bool end_of_file() { return position_ >= count_ && !has_byte(); }

  // The next line without its line end. The view stays valid until the next
  // call. Fails with 62 at the end of the file, 5 for a line of 32,767
  // characters or more.
  std::string_view read_line();

  // Takes the next lines that lie whole in memory, as many as the block pass
  // takes, with the candidates among them by `rule`. Reads nothing; takes no
  // line when the next one is to be taken by read_line (one that holds a NUL,
  // crosses the block, may be too long, or the end of the file).
  LineBatch read_lines(const CandidateRule& rule) {
    LineBatch batch;
    if (position_ >= lines_end_) return batch;
    const PassedLines passed =
        pass_(bytes_.get(), position_, lines_end_, rule, starts_.get(), line_starts_.get());
    batch.bytes = bytes_.get();
    batch.lines = passed.lines;
    batch.candidates = passed.candidates;
    batch.starts = starts_.get();
    batch.from = position_;
    batch.line_starts = line_starts_.get();
    position_ = passed.end;
    return batch;
  }

  // True when the next line, or the end of the file, can be taken without
  // asking the file for more bytes (so without waiting for it).
  bool next_line_buffered() const { return position_ < lines_end_; }
  // True when asking the file for more bytes may wait (see ReadableFile).
  bool file_may_wait() const { return file_->may_wait(); }

  // False once closed. Nothing but open() may be asked of a closed reader.
  bool open() const { return file_ != nullptr; }
  // Releases the file, also when releasing it fails.
  void close() { std::exchange(file_, nullptr)->close(); }

 private:
  // True when a byte is ready at position_, refilling the buffer if needed.
  bool has_byte();
  bool refill();
  // The first NUL, LF or CR at or after `from`, or count_.
  std::size_t next_stop(std::size_t from) const;
  // Reads the file's first block: when its bytes so far could begin a
  // byte-order mark, reads on until they tell. Returns the bytes read.
  std::size_t read_first_block();

  std::unique_ptr<ReadableFile> file_;
  BlockPass pass_;
  std::unique_ptr<char[]> bytes_;  // the block read last, and the pass's slack
  std::unique_ptr<std::uint32_t[]> starts_;
  std::unique_ptr<LineStarts[]> line_starts_;
  std::size_t count_ = 0;     // bytes in bytes_, none of them a 26
  std::size_t position_ = 0;  // next byte of bytes_ to deliver
  // Just after the last line end in bytes_ that has a byte after it (taking
  // a CR's LF with it), or 0: a line that starts before it lies whole in the
  // buffer with the byte after its CR.
  std::size_t lines_end_ = 0;
  bool file_done_ = false;  // no more bytes are to be read from the file
  bool started_ = false;    // the file's first block has been read
  bool at_end_ = false;
  std::string line_;  // a line that does not lie whole in bytes_
};

}  // namespace novrak
