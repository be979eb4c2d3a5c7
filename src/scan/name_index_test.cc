#include "scan/name_index.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "failure/failure.h"

namespace novrak {
namespace {

// Pads with blanks to twelve bytes and drops anything beyond, so "FOO.ZIP" and "FOO.ZIP." differ
// in their eighth byte, a blank against a dot.
NameKey key_of(std::string_view name) {
  NameKey key;
  key.bytes.fill(' ');
  name.copy(key.bytes.data(), kNameKeyLength);
  return key;
}

// 'N' and the number in seven digits: 10,000,000 distinct dotted names.
NameKey numbered_key(std::size_t n) {
  std::string name = "N0000000.ZIP";
  // Fills the digits from the right, indexes 7 down to 1: 4099 gives "N0004099.ZIP".
  for (std::size_t i = 7; i >= 1; --i, n /= 10) name[i] = static_cast<char>('0' + n % 10);
  return key_of(name);
}

TEST(NameIndexTest, KeysAreComparedWhole) {
  // Each pair: two names, both new. GAME993.ZIP and TOOL040.ZIP share a
  // 16-bit CRC.
  const struct {
    const char* first;
    const char* second;
  } cases[] = {
      {"GAME993.ZIP", "TOOL040.ZIP"},   {"FOO.ZIP", "FOO.ZIP."},
      {"FOO.ZIP", "FOO.ZIQ"},           {"ABCDEFGH.ZIP", "BBCDEFGH.ZIP"},
      {"ABCDEFGH.ZIP", "ABCDEFGH.ZIQ"}, {"ABCDEFGH.ZIP", "ABCDEFGI.ZIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    // Seeded at random, so the expectations must hold for any slot layout.
    NameIndex index;
    EXPECT_FALSE(index.find_key(key_of(c.first)));
    index.add_key(key_of(c.first));
    EXPECT_TRUE(index.find_key(key_of(c.first)));
    EXPECT_FALSE(index.find_key(key_of(c.second)));
    index.add_key(key_of(c.second));
    EXPECT_TRUE(index.find_key(key_of(c.first)));
    EXPECT_TRUE(index.find_key(key_of(c.second)));
    EXPECT_EQ(index.size(), 2u);
  }
}

TEST(NameIndexTest, EveryByteOfTheKeyCounts) {
  NameIndex index(1);
  const NameKey base = key_of("ABCDEFGH.ZIP");
  index.add_key(base);
  for (std::size_t i = 0; i < kNameKeyLength; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      NameKey changed = base;
      changed.bytes[i] = static_cast<char>(changed.bytes[i] ^ (1 << bit));
      ASSERT_FALSE(index.find_key(changed)) << i << " " << bit;
    }
  }
}

// Twelve zero bytes are what a free slot holds; as a key they are a name
// like any other.
TEST(NameIndexTest, TheKeyOfZeroBytesIsANameToo) {
  NameIndex index(3);
  const NameKey zero{};
  NameKey one{};
  // The last byte lies in the high word, so this key has a zero low word and still must not be
  // taken for a free slot.
  one.bytes[11] = 1;
  EXPECT_FALSE(index.find_key(zero));
  index.add_key(one);
  EXPECT_FALSE(index.find_key(zero));
  index.add_key(zero);
  EXPECT_TRUE(index.find_key(zero));
  EXPECT_TRUE(index.find_key(one));
  EXPECT_EQ(index.size(), 2u);
}

// Random keys, many of them alike in most bytes, against a plain set, across
// the growth from the first table on.
TEST(NameIndexTest, AgreesWithASetWhileGrowing) {
  for (std::uint64_t seed : {0u, 1u, 2u}) {
    SCOPED_TRACE(seed);
    NameIndex index(seed);
    std::set<std::string> names;
    std::uint32_t state = static_cast<std::uint32_t>(seed) + 7;
    for (int i = 0; i < 60000; ++i) {
      state = state * 1103515245u + 12345u;
      NameKey key = key_of("AAAAAAAA.ZIP");
      // The top three bits pick one of the eight name bytes; the next two pick one of the last
      // four, the dot included. The values put there may be zero. The table first doubles at the
      // 513th key, when more than half of its 1024 slots would be taken.
      key.bytes[state >> 29] = static_cast<char>(state >> 8);
      key.bytes[8 + (state >> 27) % 4] = static_cast<char>(state >> 16);
      const bool known = names.count(std::string(key.view())) != 0;
      ASSERT_EQ(index.find_key(key), known) << i;
      if (!known) {
        index.add_key(key);
        names.insert(std::string(key.view()));
      }
    }
    EXPECT_EQ(index.size(), names.size());
    for (const std::string& name : names) ASSERT_TRUE(index.find_key(key_of(name))) << name;
  }
}

// Every key stays found at every fill, the fullest before each growth too,
// where runs of taken slots are long and some run past the last slot and go
// on at the first.
TEST(NameIndexTest, FindsEveryKeyAtEveryFill) {
  for (std::uint64_t seed = 0; seed < 4; ++seed) {
    SCOPED_TRACE(seed);
    NameIndex index(seed);
    for (std::size_t n = 0; n < 4000; ++n) {
      index.add_key(numbered_key(n));
      for (std::size_t known = 0; known <= n; ++known) {
        ASSERT_TRUE(index.find_key(numbered_key(known))) << n << " " << known;
      }
      ASSERT_FALSE(index.find_key(numbered_key(n + 1))) << n;
    }
  }
}

TEST(NameIndexTest, HoldsItsCapacityAndFailsWithOutOfStringSpaceAfter) {
  NameIndex index;
  for (std::size_t n = 0; n < NameIndex::kCapacity; ++n) index.add_key(numbered_key(n));
  EXPECT_EQ(index.size(), 1048576u);
  for (std::size_t n = 0; n < NameIndex::kCapacity; n += 4099) {
    ASSERT_TRUE(index.find_key(numbered_key(n))) << n;
  }
  // "N1048576.ZIP", the first number the loop did not add.
  const NameKey next = numbered_key(NameIndex::kCapacity);
  EXPECT_FALSE(index.find_key(next));
  try {
    index.add_key(next);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::kOutOfStringSpace);
  }
  // add_key checks the capacity before it changes anything, so the failed call leaves keys and
  // size as they were.
  EXPECT_FALSE(index.find_key(next));
  EXPECT_EQ(index.size(), NameIndex::kCapacity);
}

}  // namespace
}  // namespace novrak
