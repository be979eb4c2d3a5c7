#include "textio/line_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "textio/line_reader.h"

namespace novrak {
namespace {

// Notes each line with its length and first byte, so that a note taken from
// the wrong bytes shows.
class ShapeNoter final : public LineNoter {
 public:
  void note_lines(const char* bytes, NotedLine* lines, std::size_t count) const override {
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char first = lines[i].length > 0 ? bytes[lines[i].start] : 0;
      lines[i].note = lines[i].length << 8 | first;
    }
  }
};

using Lines = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // start, length

Lines noted_lines(const BlockNotes& notes) {
  Lines lines;
  for (std::size_t i = 0; i < notes.line_count(); ++i) {
    lines.emplace_back(notes.lines()[i].start, notes.lines()[i].length);
  }
  return lines;
}

TEST(BlockNotesTest, NotesTheRunOfPlainLinesFromALineStartThatNoStateChanges) {
  const struct {
    std::string bytes;
    bool first_block;
    Lines lines;
  } cases[] = {
      {"ab\r\ncd\r\n", true, {{0, 2}, {4, 2}}},
      {"\r\nab\r\n", true, {{0, 0}, {2, 2}}},
      // A block further on starts after its first CR LF behind an ordinary byte.
      {"ab\r\ncd\r\nef\r\n", false, {{4, 2}, {8, 2}}},
      {"\r\nab\r\ncd\r\n", false, {{6, 2}}},
      // A CR LF after an LF, a NUL or a CR may belong to a line still open.
      {"a\n\r\nb\r\ncd\r\n", false, {{7, 2}}},
      {std::string("a\0\r\nb\r\ncd\r\n", 11), false, {{7, 2}}},
      {"a\r\r\nb\r\ncd\r\n", false, {{7, 2}}},
      // The run ends before a line that holds or ends with anything else.
      {"ab\r\ncd\nef\r\n", true, {{0, 2}}},
      {std::string("ab\r\nc\0d\r\n", 9), true, {{0, 2}}},
      {"ab\r\ncd\ref\r\n", true, {{0, 2}}},
      {"ab\r\ncd\r", true, {{0, 2}}},
      {"ab\r\ncd", true, {{0, 2}}},
      // After such a line the notes go on from the next line start found.
      {"ab\r\ncd\nef\r\ngh\r\n", true, {{0, 2}, {11, 2}}},
      {"ab\r\nc\n\r\nd\r\ngh\r\n", true, {{0, 2}, {11, 2}}},
      // The text ends at the first Ctrl-Z.
      {"ab\r\ncd\r\n\032ef\r\n", true, {{0, 2}, {4, 2}}},
      {"ab\r\ncd\r\x1a\n", true, {{0, 2}}},
      {"\032ab\r\n", true, {}},
      {"\x1a", false, {}},
      {"", false, {}},
      {"x\r\n", false, {}},
  };
  const ShapeNoter noter;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes) + (c.first_block ? " first" : " later"));
    BlockNotes notes(c.bytes.size());
    notes.take(c.bytes.data(), c.bytes.size(), c.first_block, &noter);
    EXPECT_EQ(noted_lines(notes), c.lines);
    EXPECT_EQ(notes.text_end(), std::min(c.bytes.find('\x1a'), c.bytes.size()));
    for (std::size_t i = 0; i < notes.line_count(); ++i) {
      const NotedLine& line = notes.lines()[i];
      const unsigned char first = line.length > 0 ? c.bytes[line.start] : 0;
      EXPECT_EQ(line.note, line.length << 8 | first);
    }
  }
}

TEST(BlockNotesTest, LinesTooLongToReadAndLinesPastTheCapacityAreLeftToTheReader) {
  const ShapeNoter noter;
  const std::string longest(line_bytes::kMaxLine, 'a');
  const std::string bytes = "ab\r\n" + longest + "\r\n" + longest + "b\r\ncd\r\n";
  BlockNotes notes(bytes.size());
  notes.take(bytes.data(), bytes.size(), true, &noter);
  EXPECT_EQ(noted_lines(notes),
            (Lines{{0, 2}, {4, line_bytes::kMaxLine}, {4 + 2 * line_bytes::kMaxLine + 5, 2}}));

  std::string many;
  for (std::size_t i = 0; i < BlockNotes::kMaxLines + 10; ++i) many += "\r\n";
  BlockNotes capped(many.size());
  capped.take(many.data(), many.size(), true, &noter);
  EXPECT_EQ(capped.line_count(), BlockNotes::kMaxLines);
  EXPECT_EQ(capped.lines()[BlockNotes::kMaxLines - 1].start, 2 * (BlockNotes::kMaxLines - 1));
}

TEST(BlockNotesTest, WithoutANoterOnlyTheMarksAndTheEndAreTaken) {
  const std::string bytes = "ab\r\ncd\x1a";
  BlockNotes notes(bytes.size());
  notes.take(bytes.data(), bytes.size(), true, nullptr);
  EXPECT_EQ(notes.line_count(), 0u);
  EXPECT_EQ(notes.text_end(), 6u);
  EXPECT_EQ(notes.marks()[0], 0b100'1100u);  // CR, LF and the end
}

}  // namespace
}  // namespace novrak
