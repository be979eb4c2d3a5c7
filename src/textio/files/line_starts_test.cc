#include "textio/files/line_starts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace novrak {
namespace {

struct Found {
  std::vector<std::uint32_t> starts;
  bool flagged;
  bool operator==(const Found&) const = default;
};

Found run(LineStartKernel kernel, const std::string& bytes) {
  std::vector<std::uint32_t> starts(bytes.size() + 4);
  const LineStartsFound found = kernel(bytes.data(), bytes.size(), starts.data());
  if (found.flagged) return {{}, true};
  starts.resize(found.count);
  return {starts, false};
}

// The portable twin against the line rules, written out.
TEST(LineStartsTest, PortableTwinFollowsTheLineRules) {
  const struct {
    std::string bytes;
    std::vector<std::uint32_t> starts;
    bool flagged;
  } cases[] = {
      {"", {}, false},
      {"abc", {}, false},
      {"abc\r\n", {5}, false},
      {"abc\r", {}, false},  // the CR's next byte is not known yet
      {"abc\rd", {4}, false},
      {"abc\r\r\n", {4, 6}, false},
      {"a\nb\n", {2, 4}, false},
      {"a\n\rb", {2, 3}, false},
      {"\r\n\r\n", {2, 4}, false},
      {"0123456\r\n89abcdef\n", {9, 18}, false},  // a CR LF across two words
      {"0123456789abcde\r\n", {17}, false},
      // More line ends in one word than are written without a branch.
      {"a\nb\nc\nd\n0123", {2, 4, 6, 8}, false},
      {std::string(9, '\n'), {1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
      {std::string("abc\r\nd\0f\r\n", 10), {}, true},
      {"abc\x1a", {}, true},
      {std::string(100, 'x') + '\0', {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(run(find_line_starts_portable, c.bytes), (Found{c.starts, c.flagged}));
  }
}

// Every kernel gives the portable twin's results, on texts dense with line
// ends of every kind and with a NUL or a Ctrl-Z at every place in turn.
TEST(LineStartsTest, EveryKernelGivesTheTwinsResults) {
  std::mt19937 engine(20261231);
  const char alphabet[] = {'\r', '\n', 'a', ' ', '\r', '\n', 'Z', '\t'};
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i) {
    std::string text(engine() % 200, 'x');
    for (char& c : text) c = alphabet[engine() % sizeof alphabet];
    texts.push_back(text);
  }
  for (std::size_t at = 0; at < 100; ++at) {
    for (const char stop : {'\0', '\x1a'}) {
      std::string text(100, 'a');
      for (std::size_t i = 5; i < text.size(); i += 7) text[i] = '\n';
      text[at] = stop;
      texts.push_back(text);
    }
  }
  for (const NamedLineStartKernel& kernel : usable_line_start_kernels()) {
    SCOPED_TRACE(kernel.name);
    for (const std::string& text : texts) {
      SCOPED_TRACE(::testing::PrintToString(text));
      EXPECT_EQ(run(kernel.kernel, text), run(find_line_starts_portable, text));
    }
  }
}

}  // namespace
}  // namespace novrak
