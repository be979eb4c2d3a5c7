// End-to-end runs on the name index: names are compared whole, and the index
// holds 1,048,576 distinct names before a new one ends the run with error 14.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "list_model.h"
#include "novrak_run.h"

namespace novrak::testing {
namespace {

using DistinctNames = NovrakRun;

// 'N' and `n` in seven digits, dotted: a distinct name for every n.
std::string numbered_name(int n) {
  std::string name = "N0000000.ZIP";
  for (int i = 7; i >= 1; --i, n /= 10) name[static_cast<std::size_t>(i)] = '0' + n % 10;
  return name;
}

// The names from `first` on, `count` of them, one a line with CR LF.
std::string numbered_list(int first, int count) {
  std::string list;
  list.reserve(static_cast<std::size_t>(count) * 14);
  for (int n = first; n < first + count; ++n) list += numbered_name(n) + "\r\n";
  return list;
}

TEST_F(DistinctNames, NamesSharingA16BitCodeAreTwoNames) {
  put("NOVRAK.CFG", "/ADDLIST=BBS1.LST\n");
  put("UPLOADS.DIR", "GAME993.ZIP   12345  Shoot them all\n");
  put("BBS1.LST",
      "TOOL040.ZIP    2345  A handy tool\n"
      "GAME993  ZIP  12345  Listed again\n"
      "FOO.ZIP.       1234  Dot at the end\n"
      "FOO.ZIP        1234  No dot at the end\n");
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(file("NEWFILES.DIR"),
            "TOOL040.ZIP    2345  A handy tool\r\n"
            "FOO.ZIP.       1234  Dot at the end\r\n"
            "FOO.ZIP        1234  No dot at the end\r\n");
  EXPECT_NE(result.output.find("Processing BBS list BBS1.LST 1  2  3  4   # new 3 \r\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.exit_status, 0);
}

TEST_F(DistinctNames, AMasterListOf20000NamesAndOneMore) {
  put("NOVRAK.CFG", "/ADDLIST=BBS1.LST\n");
  put_bytes("UPLOADS.DIR", numbered_list(0, 20000));
  put_bytes("BBS1.LST", numbered_list(19990, 11));
  const ProcessResult result = run({"/B"});
  EXPECT_EQ(file("NEWFILES.DIR"), numbered_name(20000) + "\r\n");
  EXPECT_TRUE(result.output.ends_with("# new 1 \r\n")) << result.output.substr(0, 2000);
  EXPECT_EQ(result.exit_status, 0);
}

TEST_F(DistinctNames, TheNameAfterTheCapacityEndsTheRunWithError14) {
  constexpr int kCapacity = 1048576;
  const std::map<std::string, std::string> files = {
      {"NOVRAK.CFG", "/ADDLIST=BBS1.LST\r\n"},
      {"UPLOADS.DIR", numbered_list(0, kCapacity)},
      // Names the index holds, then the first it has no room for.
      {"BBS1.LST", numbered_list(kCapacity - 2, 3)},
  };
  for (const auto& [name, bytes] : files) put_bytes(name, bytes);
  const ProcessResult result = run({"/B"});
  const std::size_t list = result.output.find("Processing BBS list BBS1.LST");
  ASSERT_NE(list, std::string::npos) << result.output.substr(0, 2000);
  EXPECT_EQ(result.output.substr(list),
            "Processing BBS list BBS1.LST 1  2  3 Error  14  while reading BBS1.LST\r\n"
            "Aborting...\r\n");
  EXPECT_EQ(file("NEWFILES.DIR"), "");
  EXPECT_EQ(result.exit_status, 1);

  const model::RunOutcome expected =
      model::run("NOVRAK.CFG", files.at("NOVRAK.CFG"), [&](const std::string& name) {
        const auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
      });
  EXPECT_TRUE(expected.console == result.output) << "the model's console differs";
  EXPECT_EQ(expected.exit_status, 1);
}

}  // namespace
}  // namespace novrak::testing
