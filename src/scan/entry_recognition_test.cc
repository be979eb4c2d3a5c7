#include "scan/entry_recognition.h"

#include <gtest/gtest.h>

#include <string>

namespace novrak {
namespace {

// '_' stands for a blank in these tables.
std::string blanks(std::string text) {
  for (char& c : text) {
    if (c == '_') c = ' ';
  }
  return text;
}

struct Accepted {
  const char* line;
  int start_column;
  const char* key;
  const char* cut_line;  // nullptr: the whole line
};

TEST(EntryRecognitionTest, Accepted) {
  const Accepted cases[] = {
      {"FOO______ZIP____987__1-01-90", 1, "FOO.ZIP_____", nullptr},
      {"ABCDEFGH_ZIP", 1, "ABCDEFGH.ZIP", nullptr},
      {"ABCDEFGH.ZIP", 1, "ABCDEFGH.ZIP", nullptr},
      {"README___________1234", 1, "README._____", nullptr},
      {"SUBDIR_______<DIR>", 1, "SUBDIR._____", nullptr},
      {"AB__CD____XYZ", 1, "AB._XY______", nullptr},
      {"EDITOR.EXE____987__01-01-90__A_text_editor", 1, "EDITOR.EXE__", nullptr},
      {"ABCDEFGH.ZIP__Some_text", 1, "ABCDEFGH.ZIP", nullptr},
      {"ABCDEFGHI.Z_desc", 1, "ABCDEFGHI.Z_", nullptr},
      {"ABCDE.ZIP_AB", 1, "ABCDE.ZIP_AB", nullptr},
      {"ABCDEFG.ZIP", 1, "ABCDEFG.ZIP_", nullptr},
      {"ABCDEFG__ZIP", 1, "ABCDEFG.ZIP_", nullptr},
      {"-------", 1, "-------.____", nullptr},
      {"X", 1, "X.__________", nullptr},
      {"FOO\tZIP_1", 1, "FOO\tZIP.____", nullptr},
      {"\tX", 1, "\tX._________", nullptr},
      {"\x81\xe4.ZIP", 1, "\x81\xe4.ZIP______", nullptr},
      {"xxFOO______ZIP", 3, "FOO.ZIP_____", "FOO______ZIP"},
      {"__FOO______ZIP", 3, "FOO.ZIP_____", "FOO______ZIP"},
      {"FOO.ZIP", 0, "FOO.ZIP_____", nullptr},
      {"FOO.ZIP", -5, "FOO.ZIP_____", nullptr},
      {"xxxxFOO.ZIP", 5, "FOO.ZIP_____", "FOO.ZIP"},
      // Short dotted names stay as written, the same key as the listing layout.
      {"FOO.ZIP", 1, "FOO.ZIP_____", nullptr},
      {"FOO.ZIP____", 1, "FOO.ZIP_____", nullptr},
      {"FOO.ZIP_987", 1, "FOO.ZIP_987_", nullptr},
      {"AB_CD.X", 1, "AB_CD.X_____", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = blanks(c.line);
    const auto entry = recognize_entry(line, static_cast<std::int16_t>(c.start_column));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(std::string(entry->key.view()), blanks(c.key));
    EXPECT_EQ(std::string(entry->cut_line), c.cut_line ? blanks(c.cut_line) : line);
  }
}

TEST(EntryRecognitionTest, Rejected) {
  const struct {
    const char* line;
    int start_column;
  } cases[] = {
      {"ABCDEFGHIJ.Z", 1},
      {"ABCDEFGHIJK.ZIP_description", 1},
      {"HELLO.WORLD.TXT", 1},
      {"ABCDE.ZIP_ab", 1},
      {"foo______zip", 1},
      {"This_is_a_description_line", 1},
      {"DESCRIPTION_CONTINUES_HERE", 1},
      {"ABCDEFGHI____", 1},
      {"ABCDEFGHIJKL", 1},
      {"|_continued_description", 1},
      {"==========", 1},
      {"_Volume_in_drive_C_is_DATA", 1},
      {"/X", 1},
      {"[X", 1},
      {"]X", 1},
      {"<X", 1},
      {">X", 1},
      {"+X", 1},
      {";X", 1},
      {",X", 1},
      {"?X", 1},
      {"*X", 1},
      {"FOO.ZIP_a_description", 1},
      {"", 1},
      {"", 0},
      {"xx", 3},
      {"xxx", 4},
      {"xx_FOO", 3},
      {"abc.zip", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_FALSE(recognize_entry(blanks(c.line), static_cast<std::int16_t>(c.start_column)));
  }
}

}  // namespace
}  // namespace novrak
