#include "scan/name_index.h"

#include <gtest/gtest.h>

#include <string>

#include "failure/failure.h"

namespace novrak {
namespace {

NameKey key_of(std::string_view name) {
  NameKey key;
  key.bytes.fill(' ');
  name.copy(key.bytes.data(), kNameKeyLength);
  return key;
}

// find_key as the stored byte string defines it: an occurrence of the stored
// code counts only where a stored code begins (an odd 1-based position).
bool find_in_bytes(const std::string& bytes, KeyCode code) {
  const char stored[2] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
  for (std::size_t at = bytes.find(stored, 0, 2); at != std::string::npos;
       at = bytes.find(stored, at + 1, 2)) {
    if (at % 2 == 0) return true;
  }
  return false;
}

TEST(KeyCodeTest, Crc16XmodemCheckValue) { EXPECT_EQ(crc16_xmodem("123456789"), 0x31C3); }

// The CRC bit by bit, most significant bit first.
KeyCode bitwise_crc(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (unsigned char byte : bytes) {
    crc ^= static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

TEST(KeyCodeTest, KeyCodeAgreesWithBitwiseCrc) {
  std::uint32_t state = 7;
  for (int i = 0; i < 2000; ++i) {
    NameKey key;
    for (char& c : key.bytes) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>(state >> 16);
    }
    ASSERT_EQ(compute_key_code(key), bitwise_crc(key.view())) << i;
  }
}

TEST(KeyCodeTest, KnownCollisionAndDistinctKeys) {
  EXPECT_EQ(compute_key_code(key_of("GAME993.ZIP")), compute_key_code(key_of("TOOL040.ZIP")));
  EXPECT_NE(compute_key_code(key_of("FOO.ZIP")), compute_key_code(key_of("FOO.ZIP.")));
}

TEST(NameIndexTest, StraddlingBytesDoNotCount) {
  NameIndex index;
  for (const char* name : {"GAME009.ZIP", "GAME010.ZIP"}) {
    KeyCode code = compute_key_code(key_of(name));
    ASSERT_FALSE(index.find_key(code));
    index.add_key(code);
  }
  ASSERT_EQ(index.bytes().size(), 4u);
  const KeyCode text120 = compute_key_code(key_of("TEXT120.ZIP"));
  EXPECT_EQ(index.bytes().find(
                std::string{static_cast<char>(text120 & 0xFF), static_cast<char>(text120 >> 8)}),
            1u);
  EXPECT_FALSE(index.find_key(text120));
}

TEST(NameIndexTest, StoresLowByteFirstInOrderSeen) {
  NameIndex index;
  index.add_key(0x1234);
  index.add_key(0xABCD);
  EXPECT_EQ(index.bytes(), std::string("\x34\x12\xCD\xAB"));
  EXPECT_TRUE(index.find_key(0x1234));
  EXPECT_FALSE(index.find_key(0x3412));
}

TEST(NameIndexTest, AgreesWithByteStringSearch) {
  NameIndex index;
  std::uint32_t state = 12345;
  for (int i = 0; i < 5000; ++i) {
    state = state * 1103515245u + 12345u;
    const KeyCode code = static_cast<KeyCode>(state >> 12);
    const bool expected = find_in_bytes(index.bytes(), code);
    ASSERT_EQ(index.find_key(code), expected) << code;
    if (!expected) index.add_key(code);
  }
}

TEST(NameIndexTest, FullIndexFailsWithOutOfStringSpace) {
  NameIndex index;
  for (std::size_t code = 0; code < NameIndex::kCapacity; ++code) {
    index.add_key(static_cast<KeyCode>(code));
  }
  EXPECT_EQ(index.size(), 14617u);
  try {
    index.add_key(60000);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::kOutOfStringSpace);
  }
  EXPECT_FALSE(index.find_key(60000));
}

}  // namespace
}  // namespace novrak
