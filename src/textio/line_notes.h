// Notes on the lines of a block of a file, taken by the thread that read the
// block while its bytes are in that thread's cache: the marks of the block's
// stop bytes, where its text ends, and its plain lines, each with a note
// from the reader's LineNoter. A plain line lies whole in the block,
// holds no NUL, LF or CR and ends with CR LF. The reader of the lines takes a
// noted line as it would read it, and reads every other line itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace novrak {

struct NotedLine {
  std::uint32_t start;   // in the block
  std::uint32_t length;  // without the CR LF
  std::uint32_t note;
};

// Notes a run of plain lines; called on a reading thread, for one block at a
// time, so it must not touch what the reader of the lines works on.
class LineNoter {
 public:
  virtual ~LineNoter() = default;
  // Sets lines[i].note for each of the `count` lines of `bytes`.
  virtual void note_lines(const char* bytes, NotedLine* lines, std::size_t count) const = 0;
};

class BlockNotes {
 public:
  // Room for the notes of a block of `capacity` bytes.
  explicit BlockNotes(std::size_t capacity);

  // Takes the notes of bytes[0, count): the marks and the end always, the
  // plain lines when a noter is given. Only the first block of a file is
  // known to start with a line. Elsewhere, and after any line that is not
  // plain, the notes go on after the next CR LF that follows an ordinary
  // byte, which ends a line whatever came before.
  void take(const char* bytes, std::size_t count, bool first_block, const LineNoter* noter);

  // Where the text of the block ends: at its first Ctrl-Z, or its end.
  std::size_t text_end() const { return text_end_; }
  // Bit i % 64 of word i / 64 is set where byte i is a NUL, LF or CR, and
  // at text_end() (see stop_marks.h).
  const std::uint64_t* marks() const { return marks_.get(); }
  // The noted lines, in the order they stand in the block.
  const NotedLine* lines() const { return lines_.get(); }
  std::size_t line_count() const { return line_count_; }

  // The most lines noted in a block: a block of shorter lines is noted in
  // part, and the rest read line by line.
  static constexpr std::size_t kMaxLines = 4096;

 private:
  std::size_t text_end_ = 0;
  std::unique_ptr<std::uint64_t[]> marks_;
  std::unique_ptr<NotedLine[]> lines_;
  std::size_t line_count_ = 0;
};

}  // namespace novrak
