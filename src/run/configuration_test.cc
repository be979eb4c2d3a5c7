/*
 * Feeds configuration lines, one at a time, to apply_configuration_line and checks the RunSettings
 * they leave behind. Lines applied to the same settings build on each other, so the order of lines
 * in a case is part of what it tests. Entry 0 of the lists holds what comes before the first
 * /ADDLIST=, and configured lists start at index 1. Lines that change nothing are covered too,
 * along with looks_like_keyword, which picks out the ignored ones worth reporting. Bad numbers and
 * too many lists must surface as a Failure with the right code.
 */
#include "run/configuration.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "failure/failure.h"

namespace novrak {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which a plain char can hold.
std::string lower_cased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Starts from default settings and applies the lines in order; a Failure from any line passes
// through to the caller.
RunSettings apply_all(std::initializer_list<std::string_view> lines) {
  RunSettings settings;
  for (std::string_view line : lines) apply_configuration_line(line, settings);
  return settings;
}

TEST(ConfigurationTest, EmptyConfigurationKeepsDefaults) {
  const RunSettings settings = apply_all({});
  EXPECT_EQ(settings.master_name, "UPLOADS.DIR");
  EXPECT_EQ(settings.new_files_name, "NEWFILES.DIR");
  EXPECT_EQ(settings.master_start_column, 1);
  EXPECT_EQ(settings.category_column, 0);
  EXPECT_EQ(settings.list_count(), 0);
  EXPECT_FALSE(settings.share);
  EXPECT_FALSE(settings.multiline);
  EXPECT_FALSE(settings.any_case);
  EXPECT_FALSE(settings.drop_empty_headers);
}

TEST(ConfigurationTest, KeywordsAndValues) {
  const RunSettings settings = apply_all({
      "/masterlist=  my.dir ",
      "/addlist=  c:\\lists\\other.lst  ",
      "/Header=New files M! c:\\lists\\other.lst",
      "/dirstartcol=5",
      "/addlist=SECOND.LST",
      "/outfile=out.dir",
      "/masterstartpos=3",
      "/outcatat=60",
  });
  EXPECT_EQ(settings.master_name, "MY.DIR");
  EXPECT_EQ(settings.new_files_name, "OUT.DIR");
  EXPECT_EQ(settings.master_start_column, 3);
  EXPECT_EQ(settings.category_column, 60);
  // ASSERT rather than EXPECT: with fewer lists, the indexing below would run past the end of the
  // vector.
  ASSERT_EQ(settings.list_count(), 2);
  EXPECT_EQ(settings.lists[1].path, "C:\\LISTS\\OTHER.LST");
  EXPECT_EQ(settings.lists[1].header, "NEW FILES M! C:\\LISTS\\OTHER.LST");
  EXPECT_EQ(settings.lists[1].start_column, 5);
  EXPECT_EQ(settings.lists[2].path, "SECOND.LST");
  EXPECT_EQ(settings.lists[2].header, "");
  // The second /ADDLIST= starts afresh: the column 5 and the header given after the first list do
  // not carry over.
  EXPECT_EQ(settings.lists[2].start_column, 1);
}

TEST(ConfigurationTest, IgnoredLines) {
  const RunSettings settings = apply_all({
      "",
      "* /MASTERLIST=COMMENT.DIR",
      " /MASTERLIST=X.DIR",
      "/MASTERLIST X.DIR",
      "/MASTER=X.DIR",
      "MASTERLIST=X.DIR",
      "/UNKNOWN=1",
      "\t/ADDLIST=A",
  });
  EXPECT_EQ(settings.master_name, "UPLOADS.DIR");
  EXPECT_EQ(settings.list_count(), 0);
}

// Of the ignored lines, those that look like a keyword are worth a word.
TEST(ConfigurationTest, LinesThatLookLikeKeywords) {
  // Each has a slash as its first non-blank character yet sets nothing, be it for a leading blank,
  // a missing "=", a blank before the "=" or an unknown word.
  for (const std::string_view line : {" /MASTERLIST=X.DIR", "   /addlist=A", "/MASTERLIST X.DIR",
                                      "/OUTCATAT = 60", "/ADLIST=A", "/", "/UNKNOWN=1"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(looks_like_keyword(line));
  }
  // These are either accepted keywords, including longer forms such as "/SHARED", or lines whose
  // first non-blank character is no slash. A leading tab does not count as a blank here.
  for (const std::string_view line :
       {"", "   ", "* /ADLIST=A", "\t/ADLIST=A", "X/ADDLIST=A", "/addlist=A", "/SHARED",
        "/share=no", "/HEADER=", " * /X", "/MULTILINE", "/anycase=no", "/DropEmpty=off"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(looks_like_keyword(line));
  }
}

TEST(ConfigurationTest, OrderRules) {
  const RunSettings settings = apply_all({
      "/HEADER=NEVER WRITTEN",
      "/DIRSTARTCOL=9",
      "/ADDLIST=A.LST",
      "/HEADER=FIRST",
      "/HEADER=",
      "/DIRSTARTCOL=4",
      "/DIRSTARTCOL=7",
      "/ADDLIST=",
      "/ADDLIST=A.LST",
      "/HEADER=THIRD",
      "/MASTERLIST=ONE.DIR",
      "/MASTERLIST=TWO.DIR",
  });
  // Header and column given before any /ADDLIST= land in entry 0, which list_count() leaves out.
  EXPECT_EQ(settings.lists[0].header, "NEVER WRITTEN");
  EXPECT_EQ(settings.lists[0].start_column, 9);
  ASSERT_EQ(settings.list_count(), 3);
  // The empty "/HEADER=" replaces "FIRST", just as column 7 replaces 4: the last value for a list
  // wins.
  EXPECT_EQ(settings.lists[1].header, "");
  EXPECT_EQ(settings.lists[1].start_column, 7);
  // An /ADDLIST= without a name still takes a place, so the next list is entry 3.
  EXPECT_EQ(settings.lists[2].path, "");
  EXPECT_EQ(settings.lists[3].path, "A.LST");
  EXPECT_EQ(settings.lists[3].header, "THIRD");
  EXPECT_EQ(settings.master_name, "TWO.DIR");
}

// Unlike the flags tested below, "=NO" does not clear this one.
TEST(ConfigurationTest, ShareMatchesAnyLineStartingWithIt) {
  for (std::string_view line : {"/SHARE", "/shared", "/SHARE=NO"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(apply_all({line}).share);
  }
  EXPECT_FALSE(apply_all({"/SHAR"}).share);
}

// Each flag keyword sets its flag on any line that starts with it, and clears
// it when the rest of the line is "=NO" or "=OFF" in any case; the last line
// wins. '@' stands for the keyword, '#' for it in lower case.
TEST(ConfigurationTest, FlagKeywords) {
  // Blanks before the "=" and after the word are tolerated, but one between "=" and "NO" makes the
  // value unrecognised, so the flag is set. Ignored lines neither set nor clear it.
  const struct {
    std::vector<std::string> lines;
    bool set;
  } cases[] = {
      {{"@"}, true},     {{"#=yes"}, true},  {{"@S"}, true},         {{"@=1"}, true},
      {{"@=NO"}, false}, {{"#=off"}, false}, {{"@=No  "}, false},    {{"@  =oFF"}, false},
      {{"@= NO"}, true}, {{"@=NONE"}, true}, {{"@=NO", "@"}, true},  {{"@", "@=OFF"}, false},
      {{" @"}, false},   {{"*@"}, false},    {{"@", "*@=NO"}, true},
  };
  for (const std::string keyword : {"/MULTILINE", "/ANYCASE", "/DROPEMPTY"}) {
    for (const auto& c : cases) {
      RunSettings settings;
      std::string shown = keyword + ":";
      for (std::string line : c.lines) {
        if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, keyword);
        if (const auto at = line.find('#'); at != std::string::npos) {
          line.replace(at, 1, lower_cased(keyword));
        }
        shown += " [" + line + "]";
        apply_configuration_line(line, settings);
      }
      SCOPED_TRACE(shown);
      // All three flags are checked each time, so a keyword that touched another's flag would
      // fail.
      EXPECT_EQ(settings.multiline, keyword == "/MULTILINE" && c.set);
      EXPECT_EQ(settings.any_case, keyword == "/ANYCASE" && c.set);
      EXPECT_EQ(settings.drop_empty_headers, keyword == "/DROPEMPTY" && c.set);
    }
  }
}

TEST(ConfigurationTest, ManyListsAreAllKept) {
  RunSettings settings;
  for (int i = 0; i < 1000; ++i) apply_configuration_line("/ADDLIST=L.LST", settings);
  EXPECT_EQ(settings.list_count(), 1000);
}

TEST(ConfigurationTest, ListCountBeyondItsRangeFailsWithOverflow) {
  RunSettings settings;
  for (int i = 0; i < kMaxLists; ++i) apply_configuration_line("/ADDLIST=X", settings);
  EXPECT_EQ(settings.list_count(), 32767);
  try {
    apply_configuration_line("/ADDLIST=X", settings);
    // Reached only when the line before threw nothing.
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::kOverflow);
  }
}

TEST(ConfigurationTest, NumberFailuresComeThrough) {
  const struct {
    const char* line;
    FailureCode code;
  } cases[] = {
      {"/DIRSTARTCOL=32768", FailureCode::kOverflow},
      {"/MASTERSTARTPOS=-40000", FailureCode::kOverflow},
      {"/OUTCATAT=1.5%", FailureCode::kTypeMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RunSettings settings;
    try {
      apply_configuration_line(c.line, settings);
      FAIL();
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), c.code);
    }
  }
  RunSettings settings;
  apply_configuration_line("/DIRSTARTCOL=32767", settings);
  // 32767 is the largest column accepted, one below the overflowing 32768; with no /ADDLIST= it
  // goes to entry 0.
  EXPECT_EQ(settings.lists[0].start_column, 32767);
}

}  // namespace
}  // namespace novrak
