#include "textio/files/stop_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace novrak {
namespace {

// The marks by definition, byte by byte.
struct Expected {
  std::size_t end;
  std::vector<bool> marked;  // for bytes[0, end]
};

Expected expected_marks(const std::string& bytes) {
  Expected expected{bytes.find('\x1a'), {}};
  if (expected.end == std::string::npos) expected.end = bytes.size();
  for (std::size_t i = 0; i < expected.end; ++i) {
    const char c = bytes[i];
    expected.marked.push_back(c == '\0' || c == '\n' || c == '\r');
  }
  expected.marked.push_back(true);
  return expected;
}

// Every marker, on blocks of every length up to a few words, with the
// special bytes (and their neighbours in value) anywhere in them.
TEST(StopMarksTest, EveryMarkerMarksTheStopBytesUpToTheFirstCtrlZ) {
  const std::string alphabet("\0\x01\t\n\x0b\x0c\r\x0e\x19\x1a\x1b a\x80\xff", 15);
  std::mt19937 random(7);
  const auto markers = usable_stop_markers();
  ASSERT_FALSE(markers.empty());
  for (int round = 0; round < 3000; ++round) {
    const std::size_t size = random() % 300;
    std::string bytes(size, 'x');
    // Mostly ordinary text, so that many blocks hold no Ctrl-Z.
    const unsigned density = 1 + random() % 40;
    for (char& c : bytes) {
      if (random() % density == 0) c = alphabet[random() % alphabet.size()];
    }
    const Expected expected = expected_marks(bytes);
    for (const NamedStopMarker& marker : markers) {
      SCOPED_TRACE(::testing::Message() << marker.name << ", round " << round);
      std::vector<std::uint64_t> words(stop_mark_words(size), ~std::uint64_t{0});
      ASSERT_EQ(marker.mark(bytes.data(), size, words.data()), expected.end);
      for (std::size_t i = 0; i <= expected.end; ++i) {
        ASSERT_EQ((words[i / 64] >> (i % 64)) & 1, expected.marked[i]) << "byte " << i;
      }
    }
  }
}

TEST(StopMarksTest, TheProcessorsMarkerIsOneOfThem) {
  const std::string bytes = std::string(100, 'a') + "\r\n" + std::string(70, 'b') + '\x1a';
  std::vector<std::uint64_t> words(stop_mark_words(bytes.size()));
  EXPECT_EQ(mark_stops(bytes.data(), bytes.size(), words.data()), bytes.size() - 1);
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], std::uint64_t{3} << (100 - 64));  // the CR and the LF
  EXPECT_EQ(words[2] & ((std::uint64_t{2} << (172 - 128)) - 1), std::uint64_t{1} << (172 - 128));
}

}  // namespace
}  // namespace novrak
