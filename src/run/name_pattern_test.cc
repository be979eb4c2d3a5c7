/*
 * Checks component_matches against two tables of pattern and name pairs, one that must match and
 * one that must not. Both cover plain wildcards and the special endings ".*" and ".".
 */
#include "run/name_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace novrak {
namespace {

struct Case {
  std::string pattern;
  std::string name;
};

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

}  // namespace
}  // namespace novrak
