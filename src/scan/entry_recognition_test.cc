#include "scan/entry_recognition.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace novrak {
namespace {

// '_' stands for a blank in these tables, '>' for a tab.
std::string spelled(std::string text) {
  for (char& c : text) {
    if (c == '_') c = ' ';
    if (c == '>') c = '\t';
  }
  return text;
}

// The key of the line's entry, or nothing for a line that is no entry. The
// line is recognised twice: in a buffer where bytes that would change the key
// follow it, as in a reader's buffer, and copied with nothing after it; both
// must agree.
std::optional<NameKey> recognized(const std::string& line, int start_column, NameCase name_case) {
  const auto column = static_cast<std::int16_t>(start_column);
  NameKey copied_key{};
  const bool copied = recognize_entry_copied(line, column, name_case, copied_key);
  for (const char after : {'A', '.', 'a'}) {
    SCOPED_TRACE(std::string("followed by ") + after);
    const std::string buffer = line + std::string(kEntryReach, after);
    NameKey key{};
    const bool entry =
        recognize_entry(std::string_view(buffer).substr(0, line.size()), column, name_case, key);
    EXPECT_EQ(entry, copied);
    if (entry && copied) {
      EXPECT_EQ(key.view(), copied_key.view());
    }
  }
  if (!copied) return std::nullopt;
  return copied_key;
}

constexpr NameCase kUpper = NameCase::kUpperOnly;
constexpr NameCase kAny = NameCase::kAnyCase;

struct Accepted {
  const char* line;
  int start_column;
  const char* key;
  const char* cut_line;  // nullptr: the whole line
};

// Recognises the case's line under `name_case` and checks its key and cut line.
void expect_entry(const Accepted& c, NameCase name_case) {
  const std::string line = spelled(c.line);
  const auto key = recognized(line, c.start_column, name_case);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(std::string(key->view()), spelled(c.key));
  EXPECT_EQ(std::string(cut_line(line, static_cast<std::int16_t>(c.start_column))),
            c.cut_line ? spelled(c.cut_line) : line);
}

// Lines that are entries whether or not names may be in any case: the key is
// the same under both rules.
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
      {"ABCDEFG.ZIP", 1, "ABCDEFG.ZIP_", nullptr},
      {"ABCDEFG__ZIP", 1, "ABCDEFG.ZIP_", nullptr},
      {"-------", 1, "-------.____", nullptr},
      {"X", 1, "X.__________", nullptr},
      {"\x81\xe4.ZIP", 1, "\x81\xe4.ZIP______", nullptr},
      {"xxFOO______ZIP", 3, "FOO.ZIP_____", "FOO______ZIP"},
      {"__FOO______ZIP", 3, "FOO.ZIP_____", "FOO______ZIP"},
      {"FOO.ZIP", 0, "FOO.ZIP_____", nullptr},
      {"FOO.ZIP", -5, "FOO.ZIP_____", nullptr},
      {"xxxxFOO.ZIP", 5, "FOO.ZIP_____", "FOO.ZIP"},
      // A dotted name ends at its first blank: nothing after it is the key.
      {"FOO.ZIP", 1, "FOO.ZIP_____", nullptr},
      {"FOO.ZIP____", 1, "FOO.ZIP_____", nullptr},
      {"FOO.ZIP_987", 1, "FOO.ZIP_____", nullptr},
      {"FOO.ZIP_a_description", 1, "FOO.ZIP_____", nullptr},
      {"ABCDE.ZIP_AB", 1, "ABCDE.ZIP___", nullptr},
      {"ABCDE.ZIP_ab", 1, "ABCDE.ZIP___", nullptr},
      {"ABCDEF.ZIP_12", 1, "ABCDEF.ZIP__", nullptr},
      {"EDITOR.EXE____987", 1, "EDITOR.EXE__", nullptr},
      {".__dot", 1, ".___________", nullptr},
      // A dot after the first blank: the field stands as written.
      {"AB_CD.X", 1, "AB_CD.X_____", nullptr},
      {"ABCDEFGHI_.X", 1, "ABCDEFGHI_.X", nullptr},
      // A tab is a blank: it ends the name and never enters the key.
      {"ASM.COM>>CB_A8", 1, "ASM.COM_____", nullptr},
      {"FOO>ZIP_1", 1, "FOO.________", nullptr},
      {"TAB>AFTER.ZIP", 1, "TAB_AFTER.ZI", nullptr},
      {"FOO>>>>>>ZIP", 1, "FOO.ZIP_____", nullptr},
      {"ABCDEFGH.ZIP>", 1, "ABCDEFGH.ZIP", nullptr},
      {"xx>FOO.ZIP", 4, "FOO.ZIP_____", "FOO.ZIP"},
  };
  for (const NameCase name_case : {kUpper, kAny}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.line) + (name_case == kAny ? " (any case)" : ""));
      expect_entry(c, name_case);
    }
  }
}

// Lines that are entries only when names may be in any case; the cut line is
// the line as it stands, the key its name upper-cased.
TEST(EntryRecognitionTest, AcceptedInAnyCase) {
  const Accepted cases[] = {
      {"2all.zip__12/15/2010_06:34_PM__11258_Bytes", 1, "2ALL.ZIP____", nullptr},
      {"VCPI.doc_____VCPI_spec", 1, "VCPI.DOC____", nullptr},
      {"readme.txt", 1, "README.TXT__", nullptr},
      {"abcdefgh.zip", 1, "ABCDEFGH.ZIP", nullptr},
      {"a.b", 1, "A.B_________", nullptr},
      {"x+y\xe9.c>desc", 1, "X+Y\xe9.C______", nullptr},
      {"xx2all.zip", 3, "2ALL.ZIP____", "2all.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_FALSE(recognized(spelled(c.line), c.start_column, kUpper));
    expect_entry(c, kAny);
  }
}

// Lines that are no entries under either rule.
TEST(EntryRecognitionTest, Rejected) {
  const struct {
    const char* line;
    int start_column;
  } cases[] = {
      {"ABCDEFGHIJ.Z", 1},
      {"ABCDEFGHIJK.ZIP_description", 1},
      {"HELLO.WORLD.TXT", 1},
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
      {"", 1},
      {"", 0},
      {"xx", 3},
      {"xxx", 4},
      {"xx_FOO", 3},
      {"AB_cd.X", 1},
      // A tab is a blank: it cannot start a name, and it ends one.
      {">INDENTED.ZIP", 1},
      {"xx>FOO.ZIP", 3},
      {"ABCDEFGHI>>>>", 1},
      {"ABCDEFGHIJKLM>X", 1},
      // Lower-case names of another shape than one dot, 1 to 8 bytes before
      // it and 1 to 3 after.
      {"hrs._B2;LD1", 1},
      {"e.g._nothing", 1},
      {"readme____txt", 1},
      {"abcdefghi.zip", 1},
      {"readme", 1},
      {"abc.defg", 1},
      {"a.b.c", 1},
      {".abc", 1},
      {"This_is.a_description", 1},
  };
  for (const NameCase name_case : {kUpper, kAny}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.line) + (name_case == kAny ? " (any case)" : ""));
      EXPECT_FALSE(recognized(spelled(c.line), c.start_column, name_case));
    }
  }
}

// The bytes that never start an entry are exactly those whose one-byte line,
// or a name beginning with them, recognition always rejects.
TEST(EntryRecognitionTest, BytesThatNeverStartAnEntry) {
  for (const NameCase name_case : {kUpper, kAny}) {
    const auto& never = entry_bytes::kNeverFirst[static_cast<int>(name_case)];
    for (int byte = 1; byte < 256; ++byte) {
      SCOPED_TRACE(byte);
      const std::string line = std::string(1, static_cast<char>(byte)) + "B.ZIP";
      const bool starts = recognized(line, 1, name_case).has_value() ||
                          recognized(line.substr(0, 1), 1, name_case).has_value();
      EXPECT_EQ(never[static_cast<std::size_t>(byte)], !starts);
    }
  }
}

}  // namespace
}  // namespace novrak
