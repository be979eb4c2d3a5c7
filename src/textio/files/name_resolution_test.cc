/*
 * Checks name and pattern resolution with tables of inputs, without touching a file system.
 * Accepted rows compare the resolved text and the components separately, because padding blanks
 * stay in the first and leave the second. Rejected rows compare the failure number, which also
 * pins down the order of the checks when a name is bad in more than one way. Each loop traces its
 * input, so a failing row can be told from the rest.
 */
#include "textio/files/name_resolution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failure_number.h"

namespace novrak {
namespace {

// `count` directories of eight characters, each followed by a backslash.
std::string directories(int count) {
  std::string path;
  // Each round adds nine characters, which the length tests count on.
  for (int i = 0; i < count; ++i) path += "ABCDEFGH\\";
  return path;
}

TEST(NameResolutionTest, Accepted) {
  // In "MY.CFG " the blank is a fourth extension character and is dropped from the text too, while
  // in "MY.CF " it is the third and stays in the text only. "A\." ends in an empty component
  // because a component precedes it; "." alone has none before it and gives an empty list.
  const struct {
    std::string name;
    std::string resolved;
    std::vector<std::string> components;
  } cases[] = {
      {"uploads.dir", "C:\\UPLOADS.DIR", {"UPLOADS.DIR"}},
      {"C:UPLOADS.DIR", "C:\\UPLOADS.DIR", {"UPLOADS.DIR"}},
      {"\\UPLOADS.DIR", "C:\\UPLOADS.DIR", {"UPLOADS.DIR"}},
      {"c:\\Uploads.Dir", "C:\\UPLOADS.DIR", {"UPLOADS.DIR"}},
      {"/uploads.dir", "C:/UPLOADS.DIR", {"UPLOADS.DIR"}},
      {"C:\\LISTS\\OTHER.LST", "C:\\LISTS\\OTHER.LST", {"LISTS", "OTHER.LST"}},
      {"lists/sub\\x", "C:\\LISTS/SUB\\X", {"LISTS", "SUB", "X"}},
      {"ABCDEFGHIJKL", "C:\\ABCDEFGH.IJK", {"ABCDEFGH.IJK"}},
      {"ABCDEFGHI", "C:\\ABCDEFGH.I", {"ABCDEFGH.I"}},
      {"LIST.TEXT", "C:\\LIST.TEX", {"LIST.TEX"}},
      {"LIST.TEXTFILE", "C:\\LIST.TEX", {"LIST.TEX"}},
      {"MY.CFG ", "C:\\MY.CFG", {"MY.CFG"}},
      {"MY.CF ", "C:\\MY.CF ", {"MY.CF"}},
      {"MY  .C  ", "C:\\MY  .C  ", {"MY.C"}},
      {"A B.T X", "C:\\A B.T X", {"A B.T X"}},
      {"ABCDEFGH X", "C:\\ABCDEFGH. X", {"ABCDEFGH. X"}},
      {" .X", "C:\\ .X", {".X"}},
      {"X.", "C:\\X.", {"X"}},
      {"\xe4\x81~!.@#$", "C:\\\xe4\x81~!.@#$", {"\xe4\x81~!.@#$"}},
      {".\\A.LST", "C:\\A.LST", {"A.LST"}},
      {"A\\..\\B.LST", "C:\\B.LST", {"B.LST"}},
      {"A/B\\../..\\C", "C:\\C", {"C"}},
      {"A\\", "C:\\A\\", {"A", ""}},
      {"A\\.", "C:\\A\\", {"A", ""}},
      {"A\\B\\..", "C:\\A\\", {"A", ""}},
      {"A\\\\B", "C:\\A\\\\B", {"A", "", "B"}},
      {"A\\..", "C:\\", {}},
      {".", "C:\\", {}},
      {"C:", "C:\\", {}},
      {"\\", "C:\\", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ResolvedName resolved = resolve_name(c.name);
    EXPECT_EQ(resolved.text, c.resolved);
    // Holds for every row, as a name without a prefix gets the current drive and the prefixes used
    // here are "C:" or "c:".
    EXPECT_EQ(resolved.drive, 'C');
    EXPECT_EQ(resolved.components, c.components);
  }
}

TEST(NameResolutionTest, Rejected) {
  // Rows with two faults show which check comes first: "D:A*" gives 68 because the drive is
  // refused before any character is taken. The name with a NUL is built with an explicit length,
  // since the literal alone would end at the NUL. The last row comes to 3 + 13 * 9 + 9 = 129
  // characters.
  const struct {
    std::string name;
    int failure;
  } cases[] = {
      {"", 52},
      {"COM1:", 68},
      {"LPT1:X", 68},
      {"con:", 64},  // not a device: CON is not one of the names
      {"cons:", 68},
      {"pipe:ABC", 68},
      {"KYBD:*", 68},
      {"D:X", 68},
      {"d:", 68},
      {"1:X", 68},
      {"D:A*", 68},
      {"A*.DIR", 64},
      {"A?.DIR", 64},
      {"LIST.D*", 64},
      {"A+B.DIR", 64},
      {"X<Y.DIR", 64},
      {"X>Y", 64},
      {"A\"B", 64},
      {"A,B", 64},
      {"A;B", 64},
      {"A=B", 64},
      {"A[B", 64},
      {"A]B", 64},
      {"A|B", 64},
      {"AB:C", 64},
      {"A\tB", 64},
      {std::string("A\0B", 3), 64},
      {"LIST.TEXT*", 64},  // a dropped extension character is still checked
      {"ABCDEFGHIJ.TXT", 64},
      {"ABCDEFGH.TXT.BAK", 64},
      {"A.B.C", 64},
      {"..\\X.DIR", 64},
      {"\\..", 64},
      {"C:..", 64},
      {"A\\..\\..\\X", 64},
      {".X", 64},
      {"..X", 64},
      {"...", 64},
      {". ", 64},
      {"A\\.X\\B", 64},
      {directories(13) + "ABCDEFG.X", 64},  // 129 characters resolved
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_number([&] { resolve_name(c.name); }), c.failure);
  }
}

TEST(NameResolutionTest, LengthLimitAppliesToTheResolvedName) {
  // The drive, colon and root take 3 characters, the directories 13 * 9 = 117 and the last name 8,
  // which is exactly the limit of 128.
  const ResolvedName longest = resolve_name(directories(13) + "ABCDEFGH");
  EXPECT_EQ(longest.text.size(), 128u);
  EXPECT_EQ(longest.components.size(), 14u);

  // Longer as written, shorter once ".." has taken back a component.
  const ResolvedName shortened = resolve_name(directories(14) + "..\\X");
  // The text reaches 131 characters when the ".." has been taken, then falls back to 120 before
  // the X is added.
  EXPECT_EQ(shortened.text, "C:\\" + directories(13) + "X");
}

TEST(NameResolutionTest, OtherDriveFromItsRootIsLeftToTheHost) {
  // The same drive without the leading separator fails with 68, as "D:X" does above. From its root
  // the name resolves, and PosixFileSystem refuses the drive when the file is opened.
  const ResolvedName resolved = resolve_name("d:\\x.lst");
  EXPECT_EQ(resolved.text, "D:\\X.LST");
  EXPECT_EQ(resolved.drive, 'D');
}

// Patterns take the 8 + 3 rules of names, wildcards counting as characters;
// an empty extension after a full stop is kept, as it matches differently.
TEST(NameResolutionTest, Patterns) {
  // In "ABCDEFGH*" the wildcard is the ninth character and so becomes the extension. "LIST." and
  // "LIST" must stay different here, though as names both would give the component "LIST".
  const struct {
    std::string pattern;
    std::vector<std::string> components;
  } cases[] = {
      {"c:\\cdrom\\*\\files.bbs", {"CDROM", "*", "FILES.BBS"}},
      {"LISTS/*.LST", {"LISTS", "*.LST"}},
      {"*.*", {"*.*"}},
      {"*.", {"*."}},
      {"LIST.", {"LIST."}},
      {"LIST", {"LIST"}},
      {"A?C.*  ", {"A?C.*"}},
      {"ABCDEFGH*", {"ABCDEFGH.*"}},
      {"LONGNAMES*", {"LONGNAME.S*"}},
      {"*.TEXT*", {"*.TEX"}},
      {"A\\..\\*.DIR", {"*.DIR"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(resolve_pattern(c.pattern).components, c.components);
  }
  // "LONGNAME*.LST" fails because the ninth character has already opened the extension, which
  // makes the full stop a second one. ".*" fails because a wildcard counts as a character, and
  // none may follow a leading full stop.
  const struct {
    std::string pattern;
    int failure;
  } rejected[] = {
      {"LONGNAME*.LST", 64}, {"*.A.B", 64}, {"A+*", 64}, {".*", 64}, {"D:*", 68}, {"", 52},
  };
  for (const auto& c : rejected) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(failure_number([&] { resolve_pattern(c.pattern); }), c.failure);
  }
}

TEST(NameResolutionTest, DosNames) {
  // Lower case passes because the entry is upper-cased before it is compared.
  for (const std::string name :
       {"FILES.BBS", "files.bbs", "ABCDEFGH.IJK", "README", "A B", "\xe4.~!", "A-B.LST"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(is_dos_name(name));
  }
  // These fail in different ways. "page.html" resolves but comes out shortened to "PAGE.HTM", "."
  // leaves no component, "A\B" leaves two, and "COM1:" and the empty name raise failures that
  // are_dos_name() must turn into false.
  for (const std::string name :
       {"LongFileName.txt", "page.html", "ABCDEFGHI", "A.", "A ", "A .X", ".", "..", ".hidden",
        "A*B", "A+B", "C:X", "A\\B", "COM1:", "A.B.C", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(is_dos_name(name));
  }
}

}  // namespace
}  // namespace novrak
