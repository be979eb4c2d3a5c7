#include "run/command_line.h"

#include <gtest/gtest.h>

namespace novrak {
namespace {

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

}  // namespace
}  // namespace novrak
