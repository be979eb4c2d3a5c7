/*
 * Checks the parsing of a command tail and the building of that tail from arguments, each with a
 * table of inputs and expected results. The parser is given raw tails, some in lower case, so its
 * own upper-casing is tested apart from command_tail. SCOPED_TRACE names the row that failed.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace novrak {
namespace {

// Switches match as plain text, even inside words: "/BATCH" leaves "ATCH" and "CFG/B.TXT" leaves
// "CFG.TXT". Only the first "/B" goes, so "/B /B X" keeps "/B X" as its name.
TEST(CommandLineTest, SwitchesAndName) {
  const struct {
    const char* tail;
    bool batch;
    bool share;
    const char* name;
  } cases[] = {
      {"", false, false, "NOVRAK.CFG"},       {"/b", true, false, "NOVRAK.CFG"},
      {"/B/SHARE", true, true, "NOVRAK.CFG"}, {"/SHARE /B", true, true, "NOVRAK.CFG"},
      {"MY.CFG /B", true, false, "MY.CFG "},  {"/B MY.CFG", true, false, "MY.CFG"},
      {"/BATCH", true, false, "ATCH"},        {"CFG/B.TXT", true, false, "CFG.TXT"},
      {"/B /B X", true, false, "/B X"},       {"/share my.cfg", false, true, "MY.CFG"},
      {"/SHARED", false, true, "D"},          {"   ", false, false, "NOVRAK.CFG"},
      {"A B ", false, false, "A B "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    const CommandLine line = parse_command_line(c.tail);
    EXPECT_EQ(line.batch, c.batch);
    EXPECT_EQ(line.share, c.share);
    EXPECT_EQ(line.configuration_name, c.name);
  }
}

// /Q is looked for after /B and /SHARE are out, so a /Q those two leave
// behind (or make) counts, and a /Q inside one of them is no switch.
TEST(CommandLineTest, QuietAfterTheOtherSwitches) {
  // In "//BQ" the "/B" at the second character goes first and leaves "/Q", which counts. In
  // "/SHAR/QE" the "/SHARE" appears only after its search is over, so it stays as the name.
  const struct {
    const char* tail;
    bool batch;
    bool quiet;
    const char* name;
  } cases[] = {
      {"/Q", false, true, "NOVRAK.CFG"},
      {"/q /b", true, true, "NOVRAK.CFG"},
      {"/B/Q MY.CFG", true, true, "MY.CFG"},
      {"MY.CFG /Q", false, true, "MY.CFG "},
      {"/QUIET", false, true, "UIET"},
      {"/Q /Q", false, true, "/Q"},
      {"//BQ", true, true, "NOVRAK.CFG"},
      {"/SHAR/QE", false, true, "/SHARE"},
      {"Q/", false, false, "Q/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    const CommandLine line = parse_command_line(c.tail);
    EXPECT_EQ(line.batch, c.batch);
    EXPECT_EQ(line.quiet, c.quiet);
    EXPECT_EQ(line.configuration_name, c.name);
  }
}

// The program's own name is left out of the tail. Empty arguments still add their joining blanks,
// which are then stripped when they lead: "", "", "x" gives "X". A CR at the very start cuts
// everything, even the arguments after it.
TEST(CommandTailTest, JoinsTheArguments) {
  const struct {
    std::vector<const char*> arguments;
    std::string tail;
  } cases[] = {
      {{"novrak"}, ""},
      {{"novrak", "  /b my.cfg "}, "/B MY.CFG "},
      {{"novrak", "/b", "my.cfg"}, "/B MY.CFG"},
      {{"novrak", "", "", "x"}, "X"},
      {{"novrak", "   "}, ""},
      {{"novrak", "a\rb", "c"}, "A"},
      {{"novrak", "\r", "c"}, ""},
      {{"novrak", "x\t ", "\t"}, "X\t  \t"},
      {{"novrak", "\xe4z{", "\t y"}, "\xe4Z{ \t Y"},
  };
  for (const auto& c : cases) {
    // PrintToString makes tabs and bytes such as 0xE4 readable in the trace.
    SCOPED_TRACE(::testing::PrintToString(c.tail));
    EXPECT_EQ(command_tail(static_cast<int>(c.arguments.size()), c.arguments.data()), c.tail);
  }
}

}  // namespace
}  // namespace novrak
