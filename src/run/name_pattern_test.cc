/*
 * Tables of pattern and name pairs check the wildcard rules at two levels. The first two tests
 * hand single components straight to the matcher, one table for pairs that must match and one for
 * pairs that must not. The last resolves whole names first, so it also covers drives, relative
 * names and the number of components.
 */
#include "run/name_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace novrak {
namespace {

// Neither string is resolved or upper-cased on the way to component_matches, so letters in a row
// must be upper case already.
struct Case {
  std::string pattern;
  std::string name;
};

// "A*B*C" against "ABCBC" needs the retry: C first matches the third character with "BC" left
// over, so the second '*' grows to take "CB" and C matches the last.
TEST(NamePatternTest, Matches) {
  const Case cases[] = {
      {"*", "A.LST"},
      {"*", "README"},
      {"*.LST", "A.LST"},
      {"*.LST", ".LST"},
      {"A*", "A"},
      {"A*B", "AB"},
      {"A*B", "AXXB"},
      {"A*B*C", "ABCBC"},
      {"*B*", "ABC"},
      {"?", "A"},
      {"??.?", "AB.C"},
      {"A?C.*", "ABC.TXT"},
      {"*.*", "A.LST"},
      {"*.*", "README"},
      {"LIST.*", "LIST"},
      {"LIST.*", "LIST.LST"},
      {"L*.*", "LIST"},
      {"*.", "README"},
      {"LIST.", "LIST"},
      {"FILES.BBS", "FILES.BBS"},
      {"*S.BBS", "FILES.BBS"},
      {"A*A", "AAA"},
      {"*?", "X"},
      {"\xe4*", "\xe4X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " / " + c.name);
    EXPECT_TRUE(component_matches(c.pattern, c.name));
  }
}

// Only one final ".*" may be dropped: "*.*.*" becomes "*.*", which still needs a full stop that
// "README" lacks.
TEST(NamePatternTest, DoesNotMatch) {
  const Case cases[] = {
      {"*.LST", "A.LSTX"},
      {"*.LST", "ALST"},
      {"A*B", "AXXBC"},
      {"?", ""},
      {"?", "AB"},
      {"??", "A"},
      {"A?C.*", "AC.TXT"},
      {"LIST.*", "LISTS"},
      {"*.", "A.LST"},
      {"LIST.", "LIST.LST"},
      {"FILES.BBS", "FILES.BB"},
      {"*.*.*", "README"},
      {"*A", "AB"},
      {"LIST", "LIST.LST"},
      {"A*A", "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " / " + c.name);
    EXPECT_FALSE(component_matches(c.pattern, c.name));
  }
}

// Whole names, as the new-files list's name is held against the patterns of
// a run: the pattern and the name as a configuration spells them.
TEST(NamePatternTest, WholeNames) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"C:\\CDROM\\*\\FILES.BBS", "c:\\cdrom\\cpm\\files.bbs", true},
      {"CDROM\\*\\FILES.BBS", "C:/CDROM/CPM/FILES.BBS", true},
      {"C:\\CDROM\\\\*.BBS", "CDROM\\FILES.BBS", true},  // two separators are one
      {"LISTS\\*.*", "LISTS\\NEWFILES", true},
      {"*.DIR", "NEWFILES.DIR", true},
      {"LISTS\\..\\*.DIR", "NEWFILES.DIR", true},
      {"C:\\CDROM\\*\\FILES.BBS", "C:\\CDROM\\FILES.BBS", false},  // one level short
      {"C:\\CDROM\\*\\FILES.BBS", "C:\\CDROM\\A\\B\\FILES.BBS", false},
      {"*.DIR", "LISTS\\NEWFILES.DIR", false},
      {"D:\\*.DIR", "NEWFILES.DIR", false},   // another drive
      {"LISTS\\*\\", "LISTS\\NEW\\", false},  // a directory, never a file
      {"LISTS\\*.LST", "LISTS\\NEW.DIR", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    // Resolving upper-cases the name, which the comparison relies on, and removes "..".
    EXPECT_EQ(name_matches_pattern(resolve_pattern(c.pattern), resolve_name(c.name)), c.matches);
  }
}

}  // namespace
}  // namespace novrak
