/*
 * Drives ReplyEditor without a terminal: edit() plays a string of keys into a fresh editor and
 * returns text and cursor as one string, while refused keys are gathered apart. The tests compare
 * both, so a wrong refusal shows even where the text comes out the same.
 */
#include "textio/console/reply_editor.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace novrak {
namespace {

// Keys as letters: characters stand for themselves, '<' Backspace, '#'
// Delete, 'L' / 'R' Left / Right, 'H' / 'E' Home / End.
std::string edit(std::string_view keys, std::string* refused) {
  ReplyEditor editor;
  for (char key : keys) {
    bool accepted = true;
    switch (key) {
      case '<':
        accepted = editor.erase_before();
        break;
      case '#':
        accepted = editor.erase_at();
        break;
      case 'L':
        accepted = editor.move_left();
        break;
      case 'R':
        accepted = editor.move_right();
        break;
      case 'H':
        editor.move_home();
        break;
      case 'E':
        editor.move_end();
        break;
      default:
        accepted = editor.insert(key);
        break;
    }
    if (!accepted) *refused += key;
  }
  return editor.text() + "|" + std::to_string(editor.cursor());
}

TEST(ReplyEditorTest, Edits) {
  struct Case {
    std::string keys;
    std::string result;  // text | cursor
    std::string refused;
  };
  // In the last case x goes in at the front, E moves the cursor to 4, and the space and y bring it
  // to 6.
  const std::vector<Case> cases = {
      {"abc", "abc|3", ""},         {"abc<<", "a|1", ""},    {"<", "|0", "<"},
      {"abcLLx", "axbc|2", ""},     {"abcH<", "abc|0", "<"}, {"abcH#", "bc|0", ""},
      {"abc#", "abc|3", "#"},       {"abcR", "abc|3", "R"},  {"L", "|0", "L"},
      {"abcHxE y", "xabc y|6", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string refused;
    EXPECT_EQ(edit(c.keys, &refused), c.result);
    EXPECT_EQ(refused, c.refused);
  }
}

TEST(ReplyEditorTest, At255CharactersFurtherCharactersAreRefused) {
  std::string refused;
  const std::string full(255, 'x');
  // At 255 characters y is refused; Backspace makes room for w, and z is refused even at the
  // front, since the length decides.
  EXPECT_EQ(edit(full + "y<wHz", &refused), std::string(254, 'x') + "w|0");
  EXPECT_EQ(refused, "yz");
}

}  // namespace
}  // namespace novrak
